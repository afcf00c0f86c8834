#pragma once

#include "ResultsetTestSupport.h"
#include "resultset/ResultsetTableModel.h"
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

public:
    // The first row selected, the grid with the keyboard and the current cell in the column (for the
    // roads of a test's table, too).
    void goTo(const QString &column)
    {
        QTableView *view = grid_.tableView();
        // The offscreen platform leaves no window active once a popup closed, as a desktop does.
        view->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(view));
        view->setFocus();
        view->selectRow(0);
        view->setCurrentIndex(grid_.tableModel()->index(0, grid_.tableModel()->columnForIdentifier(column)));
    }

protected:
    void TearDown() override
    {
        grid_.setResultsetController(nullptr);
        if (fixture_)
            fixture_->document.grid = nullptr;
    }

    std::unique_ptr<ResultsetFixture> fixture_;
    ResultsetViewController grid_;
};
