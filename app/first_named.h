// A list of refusals as a message names it: the first entries one by one, the rest only
// counted ("... 7 more").
#pragma once

class FirstNamedRestCounted {
public:
    // Counts one more entry: 1 when it is to be named (the first five), 0 when it is only counted.
    int Take() { return ++count_ <= kNamed ? 1 : 0; }
    // How many entries were taken, named or not.
    int Count() const { return count_; }
    // How many entries were only counted.
    int Rest() const { return count_ > kNamed ? count_ - kNamed : 0; }

private:
    static constexpr int kNamed = 5;
    int count_ = 0;
};
