#pragma once

#include "harness/UnexpectedCall.h"

#include <windows.h>

namespace kadrel::test {

// What every fake of a call table shares: its captureless functions reach it
// through one pointer, so one fake of a kind is alive at a time, and a call
// that finds none (through a copy of the table that outlived the fake) is
// reported instead of followed into nothing. `Fake` derives from it and
// names itself in reports with `static constexpr char kind[]` ("spooler
// fake"), which it shows this class as a friend.
template <class Fake>
class CurrentFake {
public:
    CurrentFake(const CurrentFake&) = delete;
    CurrentFake& operator=(const CurrentFake&) = delete;

protected:
    CurrentFake() noexcept : previous_(current_) {
        if (previous_ != nullptr) {
            reportUnexpectedCall("a second %s while one is alive: the calls reach only one",
                                 Fake::kind);
        }
        current_ = this;
    }
    ~CurrentFake() { current_ = previous_; }

    // The fake alive; null, with `call` reported, when there is none.
    static Fake* alive(const char* call) noexcept {
        if (current_ == nullptr) {
            reportUnexpectedCall("%s after the %s's end", call, Fake::kind);
            ::SetLastError(ERROR_INVALID_FUNCTION);
            return nullptr;
        }
        return static_cast<Fake*>(current_);
    }

private:
    static inline CurrentFake* current_ = nullptr;

    CurrentFake* const previous_;
};

} // namespace kadrel::test
