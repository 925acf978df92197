// The one owner of handles and system blocks, over traits whose close
// function only notes what it closed: every value is closed exactly once,
// at the moment the owner gives it up, and a "none" value never.

#include "base/UniqueHandle.h"
#include "base/UniqueResource.h"

#include <gtest/gtest.h>

#include <type_traits>
#include <utility>
#include <vector>

namespace kadrel::test {
namespace {

using com::VornDelvarine::NullOrClosedBy;
using com::VornDelvarine::UniqueHandle;
using com::VornDelvarine::UniqueResource;

// What was closed, in order, with marks the cases put between their steps.
std::vector<int> events;
constexpr int mark = 1000;

struct NullNone {
    using type = int;
    static type invalid() noexcept { return 0; }
    static void close(type value) noexcept { events.push_back(value); }
};
// As INVALID_HANDLE_VALUE is for file handles: -1 is none and 0 a value.
struct MinusOneNone {
    using type = int;
    static type invalid() noexcept { return -1; }
    static void close(type value) noexcept { events.push_back(value); }
};
int seven = 7;
void closePointed(int* value) noexcept {
    events.push_back(*value);
}
using Owner = UniqueResource<NullNone>;
using OtherOwner = UniqueResource<MinusOneNone>;
using PointerOwner = UniqueResource<NullOrClosedBy<int*, &closePointed>>;

static_assert(!std::is_copy_constructible_v<Owner> && !std::is_copy_assignable_v<Owner>);
static_assert(std::is_nothrow_move_constructible_v<Owner> &&
              std::is_nothrow_move_assignable_v<Owner>);
// An owner is the value and nothing more, so that it can stand where a raw
// handle was a member.
static_assert(sizeof(UniqueHandle) == sizeof(HANDLE));

struct Case {
    const char* what;
    void (*run)();
    std::vector<int> closed; // with the marks, in order
};

const Case cases[] = {
    {"its end closes the value", [] { const Owner owner(1); }, {1}},
    {"an empty owner closes nothing", [] { const Owner owner; }, {}},
    {"move construction hands the value over; only the new owner's end closes it",
     [] {
         Owner from(1);
         {
             const Owner to(std::move(from));
             EXPECT_EQ(from.get(), 0);
             EXPECT_EQ(to.get(), 1);
         }
         events.push_back(mark);
     },
     {1, mark}},
    {"move assignment closes the target's value at once and the moved one at the end",
     [] {
         Owner from(1);
         Owner to(2);
         to = std::move(from);
         events.push_back(mark);
         EXPECT_EQ(from.get(), 0);
         EXPECT_EQ(to.get(), 1);
     },
     {2, mark, 1}},
    {"move assignment to itself keeps the value and closes nothing",
     [] {
         Owner owner(1);
         Owner& same = owner;
         owner = std::move(same);
         events.push_back(mark);
         EXPECT_EQ(owner.get(), 1);
     },
     {mark, 1}},
    {"reset closes the old value at once and the new one at the end",
     [] {
         Owner owner(1);
         owner.reset(2);
         events.push_back(mark);
     },
     {1, mark, 2}},
    {"reset to none closes once, and the end nothing more",
     [] {
         Owner owner(1);
         owner.reset();
         events.push_back(mark);
         EXPECT_FALSE(owner);
     },
     {1, mark}},
    {"release gives the value up unclosed",
     [] {
         Owner owner(1);
         EXPECT_EQ(owner.release(), 1);
         EXPECT_FALSE(owner);
     },
     {}},
    {"put closes the value held; the one filled in closes at the end",
     [] {
         Owner owner(1);
         *owner.put() = 2;
         events.push_back(mark);
         EXPECT_EQ(owner.get(), 2);
     },
     {1, mark, 2}},
    {"none is the traits' own: with -1 for none, 0 is a value and is closed",
     [] {
         const OtherOwner empty;
         EXPECT_FALSE(empty);
         EXPECT_EQ(empty.get(), -1);
         const OtherOwner zero(0);
         EXPECT_TRUE(zero);
     },
     {0}},
    {"NullOrClosedBy closes with its function and takes null for none",
     [] {
         const PointerOwner none;
         EXPECT_FALSE(none);
         const PointerOwner owner(&seven);
     },
     {7}},
};

TEST(UniqueResource, ClosesEachValueExactlyOnceWhenItsOwnerGivesItUp) {
    for (const Case& row : cases) {
        SCOPED_TRACE(row.what);
        events.clear();
        row.run();
        EXPECT_EQ(events, row.closed);
    }
}

} // namespace
} // namespace kadrel::test
