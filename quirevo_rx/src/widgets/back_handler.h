#pragma once

namespace quirevo {

// A first page that decides itself what the back key does (ask before leaving, leave a mode).
class BackHandler {
public:
    // True when the page took care of it; false lets the navigation go back as usual.
    virtual bool onBack() = 0;

protected:
    ~BackHandler() = default;
};

} // namespace quirevo
