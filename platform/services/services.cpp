// The services library's own unit (interfaces are header-only so far).
