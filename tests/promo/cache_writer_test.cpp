// The promotion cache's writer: reads that see queued work before it reaches the disk, work
// kept in order, every queued file whole on disk once the writer is gone, and failures logged.
#include "promo/cache_writer.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/engine/log.h"
#include "platform/engine/pixels.h"
#include "promo_fixture.h"
#include "tests/support/harness.h"
#include "tests/support/program.h"

namespace promo_test {
namespace {

namespace fs = std::filesystem;

// Holds every flush of the writer until opened: what is queued stays off the disk meanwhile.
class FlushGate {
 public:
  promo::CacheWriter::Sync Sync() {
    return [this](int) {
      std::unique_lock lock(mutex_);
      opened_.wait(lock, [&] { return open_; });
      return 0;
    };
  }
  void Open() {
    {
      std::lock_guard lock(mutex_);
      open_ = true;
    }
    opened_.notify_all();
  }

 private:
  std::mutex mutex_;
  std::condition_variable opened_;
  bool open_ = false;
};

void WriteText(const fs::path& file, const std::string& text) {
  std::ofstream(file, std::ios::binary) << text;
}

class CacheWriterTest : public ::testing::Test {
 protected:
  fs::path File(const std::string& name) const { return data_.path() / name; }
  std::string OnDisk(const std::string& name) const {
    return testing_support::ReadText(File(name));
  }

  engine::Log log_;
  testing_support::TempFolder data_;
};

TEST_F(CacheWriterTest, ReadsSeeQueuedWritesAndDeletesBeforeTheDiskDoes) {
  const std::string oldIcon = IconBytes("com.maker.old"), newIcon = IconBytes("com.maker.new");
  WriteText(File("icon.png"), oldIcon);
  WriteText(File("gone.json"), "{}");
  FlushGate gate;
  std::optional<promo::CacheWriter> writer;
  writer.emplace(log_, gate.Sync());
  writer->Write(File("new.json"), "{\"Version\": 2}", "cannot keep: ");
  writer->Write(File("icon.png"), newIcon, "cannot keep: ");
  writer->Remove(File("gone.json"), "cannot delete: ");

  struct Case {
    const char* name;
    std::optional<std::string> bytes;  // none: the file is missing
  };
  const Case cases[] = {{"new.json", "{\"Version\": 2}"},
                        {"icon.png", newIcon},
                        {"gone.json", std::nullopt},
                        {"never.json", std::nullopt}};
  const auto expectSeen = [&] {
    for (const Case& c : cases) {
      SCOPED_TRACE(c.name);
      std::string text;
      EXPECT_EQ(writer->FileExists(File(c.name)), c.bytes.has_value());
      EXPECT_EQ(writer->ReadWholeFile(File(c.name), text), c.bytes.has_value());
      EXPECT_EQ(text, c.bytes.value_or(""));
    }
    std::string why = "unset";
    const auto picture = writer->LoadPicture(File("icon.png"), &why);
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->rgba, engine::DecodePicture(newIcon, nullptr)->rgba);
    EXPECT_EQ(writer->LoadPicture(File("gone.json"), &why), nullptr);
    EXPECT_EQ(why, "") << "a deleted file is missing, not broken";
  };

  expectSeen();
  // The disk has none of it yet.
  EXPECT_FALSE(fs::exists(File("new.json")));
  EXPECT_EQ(OnDisk("icon.png"), oldIcon);
  EXPECT_TRUE(fs::exists(File("gone.json")));

  gate.Open();
  writer->WaitUntilWritten();
  expectSeen();
  EXPECT_EQ(OnDisk("new.json"), "{\"Version\": 2}");
  EXPECT_EQ(OnDisk("icon.png"), newIcon);
  EXPECT_FALSE(fs::exists(File("gone.json")));
  EXPECT_FALSE(log_.Contains("cannot"));
}

// The home page shows the same icons on every visit: while a picture is on show its file's
// contents are not decoded again, a picture handed over with its write is not decoded at all,
// new contents (on disk or queued) are never answered with the old picture, and nothing stays
// decoded once nothing shows it.
TEST_F(CacheWriterTest, APictureIsDecodedOnceWhileItIsOnShowAndKeptNoLonger) {
  const std::string first = IconBytes("com.maker.first"), second = IconBytes("com.maker.second");
  const auto pixelsOf = [](const std::string& bytes) {
    return engine::DecodePicture(bytes, nullptr)->rgba;
  };
  ASSERT_NE(pixelsOf(first), pixelsOf(second));
  WriteText(File("icon.png"), first);
  promo::CacheWriter writer(log_);
  std::string why;
  const auto shown = writer.LoadPicture(File("icon.png"), &why);
  ASSERT_TRUE(shown);
  EXPECT_EQ(writer.LoadPicture(File("icon.png"), &why), shown) << "decoded again";

  WriteText(File("icon.png"), second);  // replaced behind the writer's back
  auto replaced = writer.LoadPicture(File("icon.png"), &why);
  ASSERT_TRUE(replaced);
  EXPECT_EQ(replaced->rgba, pixelsOf(second));

  const auto checked = engine::DecodePicture(first, nullptr);
  writer.Write(File("fresh.png"), first, "cannot keep: ", checked);
  EXPECT_EQ(writer.LoadPicture(File("fresh.png"), &why), checked) << "while queued";
  writer.WaitUntilWritten();
  EXPECT_EQ(writer.LoadPicture(File("fresh.png"), &why), checked) << "once on disk";

  writer.Write(File("fresh.png"), second, "cannot keep: ");
  const auto rewritten = writer.LoadPicture(File("fresh.png"), &why);
  ASSERT_TRUE(rewritten);
  EXPECT_EQ(rewritten->rgba, pixelsOf(second));
  writer.Remove(File("fresh.png"), "cannot delete: ");
  EXPECT_EQ(writer.LoadPicture(File("fresh.png"), &why), nullptr);
  EXPECT_FALSE(log_.Contains("cannot"));

  const std::weak_ptr<const engine::PixelImage> offShow = replaced;
  replaced.reset();
  EXPECT_TRUE(offShow.expired()) << "the writer keeps a picture nothing shows";
  const auto again = writer.LoadPicture(File("icon.png"), &why);
  ASSERT_TRUE(again);
  EXPECT_EQ(again->rgba, pixelsOf(second));

  // An icon is decoded within the size it is shown at, whatever its file claims.
  WriteText(File("huge.png"), IconBytes("com.maker.huge", 2000));
  const auto huge = writer.LoadPicture(File("huge.png"), &why);
  ASSERT_TRUE(huge) << why;
  EXPECT_EQ(huge->width, promo::kIconMaxSide);
}

TEST_F(CacheWriterTest, WorkOnOneFileEndsAsTheLastAskedFor) {
  struct Op {
    bool remove;
    const char* bytes;
  };
  struct Case {
    const char* name;
    bool existed;
    std::vector<Op> ops;
    std::optional<std::string> last;  // none: the file ends missing
  };
  const Case cases[] = {
      {"write, delete, write", false, {{false, "one"}, {true, ""}, {false, "two"}}, "two"},
      {"write, write, delete", true, {{false, "one"}, {false, "two"}, {true, ""}}, std::nullopt},
      {"delete, write", true, {{true, ""}, {false, "new"}}, "new"},
      {"write, delete", false, {{false, "one"}, {true, ""}}, std::nullopt},
  };
  // Held flushes keep the first write in a batch of its own while the rest queue behind it;
  // without them, the writer takes the work as it comes.
  for (const bool held : {true, false}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (held ? ", flushes held" : ""));
      const fs::path file = File("file.json");
      if (c.existed)
        WriteText(file, "before");
      else
        fs::remove(file);
      FlushGate gate;
      if (!held) gate.Open();
      std::optional<promo::CacheWriter> writer;
      writer.emplace(log_, gate.Sync());
      for (const Op& op : c.ops) {
        if (op.remove)
          writer->Remove(file, "cannot delete: ");
        else
          writer->Write(file, op.bytes, "cannot keep: ");
      }
      std::string text;
      EXPECT_EQ(writer->ReadWholeFile(file, text), c.last.has_value());
      EXPECT_EQ(text, c.last.value_or(""));
      gate.Open();
      writer.reset();
      EXPECT_EQ(fs::exists(file), c.last.has_value());
      if (c.last) {
        EXPECT_EQ(OnDisk("file.json"), *c.last);
      }
    }
  }
  EXPECT_FALSE(log_.Contains("cannot"));
}

TEST_F(CacheWriterTest, TheWritersEndLeavesEveryQueuedFileWholeOnDisk) {
  std::vector<std::string> contents;
  {
    promo::CacheWriter writer(log_);
    for (int i = 0; i < 40; ++i) {
      // Some large enough to take several writes of the disk each.
      contents.push_back(
          std::string(i % 4 == 0 ? 300000 + i : 100 + i, static_cast<char>('a' + i % 26)));
      writer.Write(File("cache/icon_" + std::to_string(i) + ".png"), contents.back(), "x: ");
    }
  }
  for (int i = 0; i < 40; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(OnDisk("cache/icon_" + std::to_string(i) + ".png"),
              contents[static_cast<std::size_t>(i)]);
  }
  for (const auto& entry : fs::directory_iterator(File("cache")))
    EXPECT_NE(entry.path().extension(), ".tmp") << entry.path();
  EXPECT_EQ(log_.Lines().size(), 0u);
}

TEST_F(CacheWriterTest, AFailedWriteIsLoggedWithItsFileAndTheWriterGoesOn) {
  WriteText(File("blocker"), "a file where a folder should be");
  fs::create_directories(File("folder.json"));
  WriteText(File("kept.json"), "old");
  struct Case {
    const char* name;
    std::string file;
    promo::CacheWriter::Sync sync;
    const char* reason;
  };
  const Case cases[] = {
      {"the folder is a file", "blocker/icon.png", {}, "cannot make the folder of "},
      {"the file is a folder", "folder.json", {}, "cannot rename "},
      {"the disk fails to flush", "kept.json",
       [](int) {
         errno = EIO;
         return -1;
       },
       "cannot flush "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    log_.Clear();
    const std::string before = fs::is_regular_file(File(c.file)) ? OnDisk(c.file) : "";
    {
      promo::CacheWriter writer(log_, c.sync);
      writer.Write(File(c.file), "new bytes", "Promo: the catalogue is used but not kept: ");
      writer.WaitUntilWritten();
      // The failed file reads as the disk left it.
      EXPECT_EQ(writer.FileExists(File(c.file)), !before.empty());
      std::string text;
      if (!before.empty()) {
        EXPECT_TRUE(writer.ReadWholeFile(File(c.file), text));
      }
      EXPECT_EQ(text, before);
    }
    EXPECT_TRUE(log_.Contains(std::string("Promo: the catalogue is used but not kept: ") +
                              c.reason + File(c.file).string()))
        << (log_.Lines().empty() ? "" : log_.Lines().back().text);
    EXPECT_FALSE(fs::exists(File(c.file + ".tmp")));
  }
  // A failure does not stop the writer: the next file is written.
  promo::CacheWriter writer(log_);
  writer.Write(File("blocker/icon.png"), "x", "cannot keep: ");
  writer.Write(File("next.json"), "next", "cannot keep: ");
  writer.WaitUntilWritten();
  EXPECT_EQ(OnDisk("next.json"), "next");
  EXPECT_TRUE(log_.Contains("cannot keep: cannot make the folder of "));
}

}  // namespace
}  // namespace promo_test
