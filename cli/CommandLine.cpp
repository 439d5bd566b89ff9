/*
 * Wraps a CLI11 app behind CommandLine: each declaring method registers an option, then parse runs
 * the app over the arguments and turns help requests and parse errors into printed text and an
 * exit status. Numbers are taken as text and checked by wholeNumber before their setter runs, so
 * errors can name the accepted range. usageError prints the message and the command's usage on
 * standard error.
 */
#include "cli/CommandLine.h"

#include "cli/Output.h"

#include <CLI/CLI.hpp>

#include <charconv>
#include <cstdio>

namespace cli {

struct CommandLine::Parser
{
    CLI::App app;
};

namespace {

    std::string numberRangeText(std::int64_t minimum, std::int64_t maximum)
    {
        return std::to_string(minimum) + ".." + std::to_string(maximum);
    }

    // CLI11's messages, reworded where they would name a type instead of what is missing:
    // "--start: 1 required N missing" becomes "--start: the value is missing (N)".
    std::string messageOf(const CLI::ParseError& error)
    {
        const std::string_view what = error.what();
        constexpr std::string_view REQUIRED = ": 1 required ";
        constexpr std::string_view MISSING = " missing";
        const auto required = what.find(REQUIRED);
        if (required != std::string_view::npos && what.ends_with(MISSING)) {
            // The value name is what lies between the two markers; when either marker is absent
            // the message passes through unchanged.
            const auto valueName
                = what.substr(required + REQUIRED.size(), what.size() - MISSING.size() - required - REQUIRED.size());
            return std::string(what.substr(0, required)) + ": the value is missing (" + std::string(valueName) + ")";
        }
        return std::string(what);
    }

    // The first argument that has the form of an option this command does not have ("--bogus",
    // "--bogus=1", "-x"), read as CLI11 reads options: up to a "--" that ends them, a dash and a
    // digit being a number unless such a short option exists.
    std::optional<std::string> firstUnknownOption(const CLI::App& app, const std::vector<std::string>& argv)
    {
        // Index 0 is the program name that parse puts first.
        for (std::size_t i = 1; i < argv.size(); ++i) {
            const std::string& a = argv[i];
            if (a == "--")
                break;
            std::string name, rest;
            // Only the option's name is compared against the app's options; any attached value is
            // ignored.
            if (CLI::detail::split_long(a, name, rest)) {
                if (app.get_option_no_throw("--" + name) == nullptr)
                    return "--" + name;
            } else if (CLI::detail::split_short(a, name, rest)) {
                // A name starting with a digit, as in -5, is taken as a negative number rather
                // than an option unless the app declares it.
                const bool number = name[0] >= '0' && name[0] <= '9';
                if (app.get_option_no_throw("-" + name) == nullptr && !number)
                    return "-" + name;
            }
        }
        return std::nullopt;
    }

}

std::optional<std::int64_t> wholeNumber(std::string_view text)
{
    // from_chars takes a minus sign but no plus sign; a plus sign may stand before the digits.
    if (text.starts_with('+')) {
        text.remove_prefix(1);
        // "+-5" is rejected, since dropping the plus would let from_chars read it as -5.
        if (text.starts_with('-'))
            return std::nullopt;
    }
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Trailing characters or a value beyond 64 bits make the whole text invalid; "12x" stops at
    // the x and is refused.
    if (error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

CommandLine::CommandLine(const Command& command)
    : m_parser(std::make_unique<Parser>())
    , m_command(command)
{
    CLI::App& app = m_parser->app;
    app.name("corvane " + std::string(command.name));
    // Help is asked for with --help or -h; parse catches the request and prints the command's own
    // help text.
    app.set_help_flag("--help,-h", "");
    // An option given more than once keeps its last value instead of raising an error.
    app.option_defaults()->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
}

CommandLine::~CommandLine() = default;

void CommandLine::operand(std::string_view name, std::string& target)
{
    // Operands are positional and required, so leaving one out is a parse error.
    m_parser->app.add_option(std::string(name), target)->required();
}

void CommandLine::flag(std::string_view name, std::function<void()> set)
{
    m_parser->app.add_flag_callback(std::string(name), std::move(set));
}

void CommandLine::flag(std::string_view name, bool& target)
{
    // The flag can only set true; the variable's starting value is the default.
    flag(name, [&target] { target = true; });
}

void CommandLine::text(std::string_view name, std::string_view valueName, std::string& target, Presence presence)
{
    CLI::Option* option = m_parser->app.add_option(std::string(name), target)->type_name(std::string(valueName));
    if (presence == Presence::Required)
        option->required();
}

void CommandLine::text(
    std::string_view name, std::string_view valueName, const std::function<void(const std::string&)>& set)
{
    m_parser->app.add_option_function<std::string>(std::string(name), set)->type_name(std::string(valueName));
}

void CommandLine::path(std::string_view name, std::string& target)
{
    const CLI::Validator notEmpty(
        [](std::string& value) -> std::string { return value.empty() ? "the PATH is empty" : ""; }, "");
    m_parser->app.add_option(std::string(name), target)->type_name("PATH")->check(notEmpty);
}

void CommandLine::texts(std::string_view name, std::string_view valueName, std::vector<std::string>& target)
{
    m_parser->app.add_option(std::string(name), target)
        ->type_name(std::string(valueName))
        ->allow_extra_args(false)
        ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
}

void CommandLine::number(std::string_view name, std::function<void(std::int64_t)> set, std::int64_t minimum,
    std::int64_t maximum, Presence presence)
{
    // A non-empty return is the error text, e.g. "abc" with range -5..10 gives "\"abc\" is not a
    // whole number (-5..10)"; an empty return means the value passes.
    const CLI::Validator whole(
        [minimum, maximum](std::string& value) -> std::string {
            const std::optional<std::int64_t> n = wholeNumber(value);
            if (!n)
                return "\"" + value + "\" is not a whole number (" + numberRangeText(minimum, maximum) + ")";
            if (*n < minimum || *n > maximum)
                return value + " is out of range " + numberRangeText(minimum, maximum);
            return {};
        },
        "");
    CLI::Option* option = m_parser->app
                              .add_option_function<std::string>(std::string(name),
                                  [set = std::move(set)](const std::string& value) {
                                      // Checked above: a whole number within range.
                                      set(*wholeNumber(value));
                                  })
                              ->type_name("N")
                              ->check(whole);
    if (presence == Presence::Required)
        option->required();
}

std::optional<int> CommandLine::parse(Args args)
{
    // --sjis is looked for before parsing so that help and errors printed from a failed parse use
    // the same encoding.
    for (const std::string_view a : args)
        m_sjis = m_sjis || a == "--sjis";
    std::vector<std::string> argv;
    argv.reserve(args.size() + 1);
    argv.emplace_back(m_parser->app.get_name());
    for (const std::string_view a : args) {
        // "--name=" gives the empty value (CLI11 would take the next argument instead).
        if (a.size() > 3 && a.starts_with("--") && a.find('=') == a.size() - 1) {
            argv.emplace_back(a.substr(0, a.size() - 1));
            argv.emplace_back();
        } else {
            argv.emplace_back(a);
        }
    }
    // The pointers borrow from argv, which must stay alive through the parse call.
    std::vector<const char*> pointers;
    for (const std::string& a : argv)
        pointers.push_back(a.c_str());
    try {
        m_parser->app.parse(static_cast<int>(pointers.size()), pointers.data());
    } catch (const CLI::CallForHelp&) {
        printMessage(stdout, m_command.help, m_sjis);
        // Returning 0 tells the caller to stop with success after the help.
        return 0;
    } catch (const CLI::ParseError& error) {
        // An option the command does not have is named first, whatever else is wrong (a
        // missing operand would otherwise hide that the option was mistyped).
        if (const std::optional<std::string> unknown = firstUnknownOption(m_parser->app, argv))
            return usageError(m_command, CLI::ExtrasError(std::vector<std::string> { *unknown }).what(), m_sjis);
        return usageError(m_command, messageOf(error), m_sjis);
    }
    // No status means parsing succeeded and the targets hold their values.
    return std::nullopt;
}

int usageError(const Command& command, std::string_view message, bool sjis)
{
    std::string text = "corvane " + std::string(command.name) + ": ";
    text += message;
    text += '\n';
    text += command.usage;
    printMessage(stderr, text, sjis);
    // Status 2 marks a usage error, apart from the 1 that runChests returns for other failures.
    return 2;
}

}
