// The background task behind each website call of steam_site and play_site:
// started on a thread of its own, polled without waiting, its answer taken once.
#pragma once

#include <chrono>
#include <future>
#include <optional>
#include <system_error>
#include <utility>

namespace vessarine::net {

// Runs work on a thread of its own. When the system has no thread to give, the
// future holds the fallback at once, so the caller still gets an answer.
template <class Answer, class Work>
std::future<Answer> start_site_task(Work&& work, Answer fallback)
{
    try {
        return std::async(std::launch::async, std::forward<Work>(work));
    } catch (const std::system_error&) {
        std::promise<Answer> done;
        done.set_value(std::move(fallback));
        return done.get_future();
    }
}

template <class Answer>
bool site_task_busy(const std::future<Answer>& task)
{
    return task.valid() && task.wait_for(std::chrono::seconds(0)) != std::future_status::ready;
}

// The answer of a finished task, which leaves the future empty; nothing otherwise.
template <class Answer>
std::optional<Answer> take_site_answer(std::future<Answer>& task)
{
    if (!task.valid() || task.wait_for(std::chrono::seconds(0)) != std::future_status::ready)
        return std::nullopt;
    return task.get();
}

// Waits for a running task and drops its answer.
template <class Answer>
void finish_site_task(std::future<Answer>& task)
{
    if (task.valid())
        task.wait();
    task = {};
}

} // namespace vessarine::net
