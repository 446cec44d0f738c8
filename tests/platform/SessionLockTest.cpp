#include "platform/SessionLock.h"

#include "harness/Testing.h"

namespace velmora {
namespace {

class FixedSession : public LoginSession {
public:
    explicit FixedSession(Value dictionary) : dictionary_(std::move(dictionary)) {}
    Value currentDictionary() const override { return dictionary_; }

private:
    Value dictionary_;
};

TEST(SessionLock, ReadsTheLockAndTheConsoleFlagsStrictly) {
    using Dictionary = Value::Dictionary;
    // Either flag is enough: a locked screen, or a session that is not on the console. Each counts
    // only as a real boolean, so 1 is not true and "no" is not false. A missing or empty
    // dictionary means unlocked.
    const std::pair<Value, bool> cases[] = {
        {Value(), false},
        {Value(true), false},
        {Dictionary{}, false},
        {Dictionary{{"CGSSessionScreenIsLocked", true}}, true},
        {Dictionary{{"CGSSessionScreenIsLocked", 1}}, false},
        {Dictionary{{"CGSSessionScreenIsLocked", false}, {"kCGSSessionOnConsoleKey", false}}, true},
        {Dictionary{{"kCGSSessionOnConsoleKey", false}}, true},
        {Dictionary{{"kCGSSessionOnConsoleKey", true}}, false},
        {Dictionary{{"kCGSSessionOnConsoleKey", "no"}}, false},
    };
    for (const auto& [dictionary, locked] : cases) {
        EXPECT_EQ(isSessionLocked(FixedSession(dictionary)), locked);
    }
}

} // namespace
} // namespace velmora
