// What a suite that shares one started client (started_client.h) checks before each
// of its tests.
#pragma once

#include "tests/support/gl_context.h"
#include "tests/support/started_client.h"

#include <gtest/gtest.h>

namespace zorl::test {

// Stops the test where the suite's client did not start: a failure, or a skip on a
// machine that ZORL_ALLOW_NO_GL=1 says has no display. Call it first in SetUp, and
// return from there where the test has stopped (IsSkipped() or HasFatalFailure()).
inline void require_started(const started_client& client)
{
    if (client.ok())
        return;
    if (!gl_skip_allowed())
        FAIL() << "no client (ZORL_ALLOW_NO_GL=1 skips instead): " << client.why();
    GTEST_SKIP() << client.why();
}

} // namespace zorl::test
