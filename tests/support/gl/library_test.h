// The library started in the test's own headless context, and shut down
// again before the context goes, so that no GL object outlives it. Header
// only: the GL support library does not link the display library, the
// tests that start it do.
#pragma once

#include <morvel/disp/startup.h>
#include <morvel/disp/vars.h>

#include "gl_test.h"

namespace morvel::test {

class LibraryTest : public GlTest {
protected:
    void SetUp() override
    {
        GlTest::SetUp();
        if (HasFatalFailure() || !startsInSetUp())
            return;
        ASSERT_EQ(init(), 0);
    }

    void TearDown() override
    {
        if (started_)
            shutDown();
        GlTest::TearDown();
    }

    // Fixtures whose tests start the library themselves answer false.
    virtual bool startsInSetUp() const { return true; }

    int init()
    {
        const int r = TqDispInit(0, &dc_);
        started_ = started_ || r == 0;
        return r;
    }

    // Ended whatever it answers: a module that fails to end stops only the
    // modules after it.
    int shutDown()
    {
        started_ = false;
        return TqDispExit();
    }

    static YkDispPubVars& pub() { return YkDispPubVars::get(nullptr); }

    bool started_ = false;
};

}  // namespace morvel::test
