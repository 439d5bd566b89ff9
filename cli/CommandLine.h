#pragma once

#include "cli/Commands.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace cli {

// The one reader of a command's arguments, shared by every command of the tool (backed by
// CLI11). A command declares its operands and options, then calls parse():
//   - options take "--name VALUE" as well as "--name=VALUE"; given twice, the last counts;
//   - "--help" (or -h) prints the command's help on standard output (exit status 0);
//   - a usage error prints one line naming the argument and what is wrong with it, then the
//     command's usage alone, on standard error (exit status 2);
//   - with --sjis anywhere among the arguments, both come out as Shift_JIS with CR LF.
// Whole numbers are decimal with an optional sign and nothing else; a number outside the
// option's range is a usage error that names the range.
class CommandLine
{
public:
    explicit CommandLine(const Command& command);
    ~CommandLine();
    CommandLine(const CommandLine&) = delete;
    CommandLine& operator=(const CommandLine&) = delete;

    enum class Presence
    {
        Optional,
        Required
    };

    // A required operand, in the order declared (RANK, SEED, FILE ...).
    void operand(std::string_view name, std::string& target);
    // A flag without a value; set() runs when it is given.
    void flag(std::string_view name, std::function<void()> set);
    void flag(std::string_view name, bool& target);
    // An option with a text value; valueName names the value in messages (PATH, RANGE ...).
    void text(
        std::string_view name, std::string_view valueName, std::string& target, Presence presence = Presence::Optional);
    // The same, handing the value to set().
    void text(std::string_view name, std::string_view valueName, const std::function<void(const std::string&)>& set);
    // An option naming a file; an empty name is a usage error.
    void path(std::string_view name, std::string& target);
    // An option that may be given several times; every value in order.
    void texts(std::string_view name, std::string_view valueName, std::vector<std::string>& target);
    // An option with a whole number within minimum..maximum.
    void number(std::string_view name, std::function<void(std::int64_t)> set, std::int64_t minimum,
        std::int64_t maximum, Presence presence = Presence::Optional);
    template <class T>
    void number(std::string_view name, T& target, std::int64_t minimum, std::int64_t maximum,
        Presence presence = Presence::Optional)
    {
        number(
            name, [&target](std::int64_t v) { target = static_cast<T>(v); }, minimum, maximum, presence);
    }
    template <class T>
    void number(std::string_view name, std::optional<T>& target, std::int64_t minimum, std::int64_t maximum,
        Presence presence = Presence::Optional)
    {
        number(
            name, [&target](std::int64_t v) { target = static_cast<T>(v); }, minimum, maximum, presence);
    }

    // Reads the arguments into the declared targets. nullopt: the command goes on; otherwise
    // the command ends with the returned status (help printed: 0; usage error printed: 2).
    std::optional<int> parse(Args args);

    // Whether --sjis was among the arguments (known before and even without a successful parse).
    bool sjis() const { return m_sjis; }

private:
    struct Parser;
    std::unique_ptr<Parser> m_parser;
    const Command& m_command;
    bool m_sjis = false;
};

// A whole decimal number: an optional sign and digits, nothing else; nullopt when the text is
// not one or does not fit 64 bits.
std::optional<std::int64_t> wholeNumber(std::string_view text);

// Prints "corvane CMD: message" and the command's usage on standard error (in the output
// encoding) and returns 2: a usage error found after parsing.
int usageError(const Command& command, std::string_view message, bool sjis);

}
