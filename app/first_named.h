// A list of refusals or undone lines as a message names it: the first entries one by one, the rest only
// counted ("... 7 more").
#pragma once

class FirstNamedRestCounted {
public:
    // The first five are named unless told otherwise.
    static constexpr int kNamedByDefault = 5;
    explicit FirstNamedRestCounted(int named = kNamedByDefault) : named_(named) {}

    // Counts one more entry: 1 when it is to be named, 0 when it is only counted.
    int Take()
    {
        ++count_;
        if (count_ > named_) return 0;
        ++shown_;
        return 1;
    }
    // Names no further entry (a list named by its length rather than by a number of entries).
    void StopNaming() { named_ = shown_; }
    // How many entries were taken, named or not.
    int Count() const { return count_; }
    // How many entries were only counted.
    int Rest() const { return count_ - shown_; }

private:
    int named_;
    int count_ = 0;
    int shown_ = 0;
};
