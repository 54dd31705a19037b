// Running the shares of one large piece of work on several threads at once.
#pragma once

#include <cstddef>
#include <functional>

// How many threads work on `items` items (rows, usually): one for small inputs, where starting
// a thread costs more than it saves, else as many as the machine runs at once, up to a few.
std::size_t workerCount(std::size_t items);

// Calls work(0), ..., work(count - 1), each on its own thread, work(0) on the calling one, and
// returns when all are done. An exception thrown by a share is rethrown here (the one of the
// lowest share, if several throw). If a thread cannot be started, its share runs on the calling
// thread instead.
void runShares(std::size_t count, const std::function<void(std::size_t)>& work);
