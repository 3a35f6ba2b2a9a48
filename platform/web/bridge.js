// The page's side of the browser backend (platform/web/web_backend.h), linked into the
// program ahead of its own code:
//   - the data folder, /data, lives in the browser's persistent storage (IndexedDB): it is
//     read in before the program starts, and every change to it (a file written, renamed or
//     removed) is stored a moment later. Each store is one IndexedDB transaction, which
//     lands whole or not at all, and a file is stored as it is at that moment, so a reload
//     in the middle of a save finds each file as it was before it or after it;
//   - the browser's back (its button, a phone's back gesture) counts as a press of the
//     phone's back key, once the player has touched the page (a browser skips history
//     entries made before any touch);
//   - sound starts with the first touch, click or key, as browsers allow.
'use strict';

Module['dovrenna'] = (function () {
  var DATA = '/data';
  // A change is stored this long after it, so that a save made of several writes (a
  // temporary file, then its rename) goes in one store.
  var STORE_DELAY_MS = 50;
  // A store that failed is tried again this much later; failing this many times in a row is
  // said in the console.
  var RETRY_MS = 100;
  var FAILURES_SAID = 5;
  var state = {
    ready: false,     // the stored folder has been read in
    changed: false,   // something changed since the last store began
    storing: false,   // a store is under way
    timer: 0,
    stores: 0,        // stores done, for the tests and the benchmarks
    failures: 0,
    failedInARow: 0,
    backPresses: 0,
    armed: false,     // a history entry stands ready to catch the back
    waiters: []
  };

  function inData(path) {
    return typeof path === 'string' && (path === DATA || path.indexOf(DATA + '/') === 0);
  }

  function settle() {
    if (state.storing || state.changed || state.timer) return;
    var waiters = state.waiters;
    state.waiters = [];
    waiters.forEach(function (w) { w(); });
  }

  function store() {
    state.timer = 0;
    if (!state.ready || state.storing || !state.changed) return settle();
    state.changed = false;
    state.storing = true;
    FS.syncfs(false, function (error) {
      state.storing = false;
      state.stores++;
      if (error) {
        // Most often a file went between the look at the folder and the reading of it (a
        // save's temporary file, renamed meanwhile): what did not land is stored again.
        state.failures++;
        state.changed = true;
        if (++state.failedInARow === FAILURES_SAID)
          console.warn('dovrenna: the data folder could not be stored ' + FAILURES_SAID +
                       ' times in a row (' + error + '); it is still tried');
        return schedule(RETRY_MS);
      }
      state.failedInARow = 0;
      if (state.changed) schedule(0); else settle();
    });
  }

  function schedule(delay) {
    if (state.timer || state.storing) return;
    state.timer = setTimeout(store, delay);
  }

  function changedPath(path) {
    if (!inData(path)) return;
    state.changed = true;
    schedule(STORE_DELAY_MS);
  }

  // Every way the program changes a file goes through one of these (the system calls are
  // made of them); each is followed by a look at the paths it touched.
  function watchChanges() {
    function watch(name, paths) {
      var original = FS[name];
      FS[name] = function () {
        var result = original.apply(this, arguments);
        paths.apply(null, arguments).forEach(changedPath);
        return result;
      };
    }
    function path(p) { return [typeof p === 'string' ? p : DATA]; }
    watch('write', function (stream) { return path(stream && stream.path); });
    watch('rename', function (from, to) { return [from, to]; });
    watch('unlink', path);
    watch('rmdir', path);
    watch('mkdir', path);
    watch('symlink', function (target, link) { return [link]; });
    watch('truncate', path);
    watch('ftruncate', function (fd) {
      var stream = FS.getStream(fd);
      return path(stream && stream.path);
    });
    watch('utime', path);
  }

  function storeNow() {
    if (state.timer) { clearTimeout(state.timer); state.timer = 0; }
    store();
  }

  Module['preRun'] = [].concat(Module['preRun'] || [], function () {
    FS.mkdir(DATA);
    FS.mount(IDBFS, {}, DATA);
    addRunDependency('dovrenna-data');
    FS.syncfs(true, function (error) {
      if (error)
        console.warn('dovrenna: the stored data folder cannot be read (' + error + '); ' +
                     'the game starts afresh');
      state.ready = true;
      watchChanges();
      removeRunDependency('dovrenna-data');
    });
    // Ask the browser to keep the folder under storage pressure (a page it knows well or one
    // added to the home screen is granted it).
    if (navigator.storage && navigator.storage.persist) navigator.storage.persist();
  });

  // Leaving the page (a reload, a closed tab, a phone sending the browser away) stores what
  // is left at once.
  addEventListener('visibilitychange', function () {
    if (document.visibilityState === 'hidden') storeNow();
  });
  addEventListener('pagehide', storeNow);

  function arm() {
    if (state.armed) return;
    state.armed = true;
    history.pushState({dovrennaBack: true}, '');
  }
  addEventListener('popstate', function () {
    if (!state.armed) return;
    state.armed = false;
    state.backPresses++;
  });

  function resumeSound() {
    var sdl = Module['SDL2'];
    var context = sdl && sdl.audioContext;
    if (context && context.state !== 'running') context.resume();
  }
  ['pointerdown', 'touchstart', 'keydown'].forEach(function (type) {
    addEventListener(type, arm, true);
  });
  // Browsers let sound start in the handler of a gesture's end (a touch's start is not one).
  ['pointerup', 'touchend', 'click', 'keydown'].forEach(function (type) {
    addEventListener(type, resumeSound, true);
  });

  return {
    takeBackPress: function () {
      if (state.backPresses === 0) return 0;
      state.backPresses--;
      return 1;
    },
    storeNow: storeNow,
    // Resolves once everything changed so far is stored.
    stored: function () {
      return new Promise(function (resolve) {
        state.waiters.push(resolve);
        if (state.changed && !state.timer && !state.storing) schedule(0);
        settle();
      });
    },
    // What a test of the page asks the game (app/web/main.cpp): the run's state, and
    // where a named object is, in the page's CSS pixels (null when it is not there).
    gameState: function () {
      return JSON.parse(Module['ccall']('dovrenna_state', 'string', [], []));
    },
    where: function (name) {
      var text = Module['ccall']('dovrenna_where', 'string', ['string'], [name]);
      if (!text) return null;
      var v = text.split(' ').map(Number);
      var box = Module['canvas'].getBoundingClientRect();
      return {x: box.left + v[0] / v[2] * box.width,
              y: box.top + (v[3] - v[1]) / v[3] * box.height};
    },
    text: function (name) {
      return Module['ccall']('dovrenna_text', 'string', ['string'], [name]);
    },
    frameTimes: function () {
      return JSON.parse(Module['ccall']('dovrenna_frame_times', 'string', [], []));
    },
    savePreference: function (key, value, wait) {
      return Module['ccall']('dovrenna_save_preference', 'number',
                             ['string', 'number', 'number'], [key, value, wait ? 1 : 0]);
    },
    state: state
  };
})();
