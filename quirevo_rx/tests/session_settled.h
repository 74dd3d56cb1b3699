#pragma once

#include <chrono>

#include "app_scope.h"
#include "auth/auth_bloc.h"
#include "eventually.h"
#include "joblist/joblist_bloc.h"
#include "journal/journal_bloc.h"
#include "pdf_download/pdf_bloc.h"
#include "preview/preview_bloc.h"
#include "print_queue/print_queue_bloc.h"
#include "tokens/tokens_bloc.h"
#include "upload/upload_bloc.h"
#include "user/user_bloc.h"

namespace quirevo::test {

// Every unit of the session that talks to the service has finished, so that no answer still on
// its way outlives the session when a test ends.
inline bool sessionSettled(const SessionUnits& u, std::chrono::milliseconds limit = std::chrono::seconds(5)) {
    return eventually(
        [&] {
            return u.auth.isIdle() && u.joblist.isIdle() && u.user.isIdle() && u.upload.isIdle() &&
                   u.journal.isIdle() && u.preview.isIdle() && u.pdf.isIdle() && u.printQueue.isIdle() &&
                   u.tokens.isIdle();
        },
        limit);
}

} // namespace quirevo::test
