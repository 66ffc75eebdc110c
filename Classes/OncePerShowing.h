// A popup's buttons act once per showing: taps that land while it is already leaving (or
// before it has come back) find the latch open and do nothing.
#pragma once

class OncePerShowing {
public:
    // The popup is shown: its next button tap acts.
    void arm() { armed_ = true; }
    // The popup is taken away without a tap.
    void disarm() { armed_ = false; }
    // True for the first tap of a showing only.
    bool take() {
        const bool was = armed_;
        armed_ = false;
        return was;
    }
    bool isArmed() const { return armed_; }

private:
    bool armed_ = false;
};
