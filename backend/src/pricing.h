#pragma once

#include <cstdint>
#include <ctime>

#include "job_options.h"

namespace quirevo::backend {

// Black-and-white pages cost 10 cents instead of 5 from 1 April 2022, 00:00 local time.
std::int64_t blackAndWhiteBasePrice(std::time_t now);

// Price of printing a document with `pageCount` pages, `coloredPages` of them in colour, with
// `options`, in cents: the same estimate that the client shows for the job.
std::int64_t printPrice(std::int64_t pageCount, std::int64_t coloredPages, const JobOptions& options, std::time_t now);

} // namespace quirevo::backend
