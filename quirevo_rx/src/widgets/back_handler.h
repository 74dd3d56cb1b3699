#pragma once

namespace quirevo {

// A page that decides itself what the back action does while it is on top (ask before leaving,
// leave a mode, go back in its own history, hand it to the navigation inside it).
class BackHandler {
public:
    // True when the page took care of it; false lets the navigation go back as usual.
    virtual bool onBack() = 0;

protected:
    ~BackHandler() = default;
};

} // namespace quirevo
