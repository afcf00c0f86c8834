#pragma once

#include "ResultsetTestSupport.h"
#include "resultset/ResultsetViewController.h"

#include <QTest>

#include <gtest/gtest.h>

#include <memory>

// A database test whose results show in a grid on screen, as the document shows them: the fixture's
// document draws into the grid, which lets go of the controller when the test ends.
class ShownGridDatabaseTest : public ResultsetDatabaseTest
{
protected:
    // Shows the grid at the width given, drawn for the fixture's document.
    void showGrid(int width)
    {
        grid_.view()->resize(width, 400);
        grid_.view()->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(grid_.view()));
        fixture_->document.grid = &grid_;
    }

    void TearDown() override
    {
        grid_.setResultsetController(nullptr);
        if (fixture_)
            fixture_->document.grid = nullptr;
    }

    std::unique_ptr<ResultsetFixture> fixture_;
    ResultsetViewController grid_;
};
