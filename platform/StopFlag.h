#pragma once

#include <atomic>
#include <utility>
#include <version>
#if defined(__cpp_lib_jthread)
#include <stop_token>
#endif

namespace platform {

// How a long job of the core (database build, map search) learns that it should end early:
// it asks stop_requested() between its steps. A view, cheap to copy; whoever asks for the
// stop keeps the flag alive until the job has returned.
//
// It looks at an atomic flag (StopRequest below, or any std::atomic<bool>) and, where the
// standard library has std::stop_token (the native build; the WebAssembly build's library
// has none), at a stop token too, so the windows' job runner hands its token straight on.
// A default-made StopFlag never stops.
class StopFlag
{
public:
    StopFlag() = default;
    // NOLINTNEXTLINE(google-explicit-constructor): the flag stands for its owner's stop request.
    StopFlag(const std::atomic<bool>& flag) noexcept
        : m_flag(&flag)
    {
    }
#if defined(__cpp_lib_jthread)
    // NOLINTNEXTLINE(google-explicit-constructor): a stop token is a stop request too.
    StopFlag(std::stop_token token) noexcept
        : m_token(std::move(token))
    {
    }
#endif

    [[nodiscard]] bool stop_requested() const noexcept
    {
        if (m_flag != nullptr && m_flag->load(std::memory_order_relaxed))
            return true;
#if defined(__cpp_lib_jthread)
        return m_token.stop_requested();
#else
        return false;
#endif
    }

private:
    const std::atomic<bool>* m_flag = nullptr;
#if defined(__cpp_lib_jthread)
    std::stop_token m_token;
#endif
};

// The owner's side of a StopFlag: request_stop() from any thread (or, on one thread, from a
// callback the job makes between its steps).
class StopRequest
{
public:
    void request_stop() noexcept { m_stop.store(true, std::memory_order_relaxed); }
    [[nodiscard]] bool stop_requested() const noexcept { return m_stop.load(std::memory_order_relaxed); }
    [[nodiscard]] StopFlag flag() const noexcept { return StopFlag(m_stop); }

private:
    std::atomic<bool> m_stop { false };
};

}
