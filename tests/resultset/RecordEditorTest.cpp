// The record editor over the grid of a real SQLite table: only changed values are written, NULL stays
// apart from empty text, and Clear and Import wait for OK (Cancel leaves the large object as it was).
#include "ResultsetTestSupport.h"
#include "WaitFor.h"
#include "resultset/BlobButton.h"
#include "resultset/RecordEditController.h"
#include "resultset/ResultsetController.h"
#include "resultset/ResultsetTableModel.h"
#include "resultset/ResultsetViewController.h"

#include <QDialog>
#include <QFile>
#include <QLineEdit>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace
{
// Shows a two-row SQLite table in a visible grid: row 1 holds a NULL note and two bytes of data,
// and row 2 holds an empty note and NULL data. Each test therefore has one large object to clear
// and one to fill.
class RecordEditorTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        fixture_ = std::make_unique<ResultsetFixture>(sqliteTarget(folder_), 2000);
        ASSERT_TRUE(fixture_->root.run("CREATE TABLE item (id INTEGER PRIMARY KEY, name VARCHAR(40), "
                                       "note VARCHAR(40), data BLOB)"));
        ASSERT_TRUE(fixture_->root.run("INSERT INTO item VALUES (1, 'one', NULL, X'0102')"));
        ASSERT_TRUE(fixture_->root.run("INSERT INTO item VALUES (2, 'two', '', NULL)"));
        ASSERT_TRUE(fixture_->showTable("item"));
        grid_.view()->resize(800, 400);
        grid_.view()->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(grid_.view()));
        fixture_->document.grid = &grid_;
        grid_.setResultsetController(fixture_->controller.get());
        model_ = fixture_->controller.get();
    }

    void TearDown() override
    {
        // The fixture is reset while grid_ still lives, so the grid lets go of the controller
        // first, and the document's pointer to the grid is cleared.
        grid_.setResultsetController(nullptr);
        if (fixture_)
            fixture_->document.grid = nullptr;
        fixture_.reset();
    }

    // Opens the editor on the row; the fields by name.
    QHash<QString, InputPanelControllerFieldPtr> open(int row)
    {
        // editRecord opens the editor on the selected row. If no editor opens, the hash comes back
        // empty, and the tests' size check of 4 fails.
        grid_.tableView()->selectRow(row);
        grid_.editRecord(nullptr);
        QHash<QString, InputPanelControllerFieldPtr> fields;
        if (!grid_.recordEditController())
            return fields;
        for (const InputPanelControllerFieldPtr &field :
             grid_.recordEditController()->inputPanelController()->getFields())
            fields.insert(field->name(), field);
        return fields;
    }
    InputPanelController *panel() const { return grid_.recordEditController()->inputPanelController(); }
    void press(const InputPanelControllerFieldPtr &field, int tag)
    {
        // A tag is one more than its button's place in custom().
        QTest::mouseClick(field->custom()[tag - 1], Qt::LeftButton);
    }

    QTemporaryDir folder_;
    std::unique_ptr<ResultsetFixture> fixture_;
    ResultsetViewController grid_;
    // Borrowed from the fixture, so it is only good between SetUp and TearDown.
    ResultsetController *model_ = nullptr;
};
} // namespace

TEST_F(RecordEditorTest, CancelUndoesAStagedClear)
{
    auto fields = open(0);
    ASSERT_EQ(fields.size(), 4);
    EXPECT_EQ(fields["data"]->type(), InputPanelControllerField::Blob);
    // The first button follows whether the field holds bytes. It is enabled on row 1's data,
    // disabled after Clear, and disabled on row 2's NULL until an import.
    EXPECT_TRUE(fields["data"]->custom()[0]->isEnabled());
    press(fields["data"], BlobButton::Clear);
    EXPECT_FALSE(fields["data"]->custom()[0]->isEnabled());
    // endSheet(0) is Cancel, which drops the staged Clear; endSheet(1) is OK.
    panel()->endSheet(0);
    EXPECT_FALSE(model_->largeObjects().blobValueIsEmpty("data", 1));
    // Ends any row edit, so the second opening starts from the stored row.
    model_->rowEdits().cancel();

    fields = open(0);
    press(fields["data"], BlobButton::Clear);
    panel()->endSheet(1);
    // Model row numbers count from 1, while open and selectRow count from 0.
    EXPECT_TRUE(model_->largeObjects().blobValueIsEmpty("data", 1));
}

TEST_F(RecordEditorTest, ImportWaitsForOkAndOnlyChangedValuesAreWritten)
{
    QTemporaryDir files;
    const QString path = files.filePath("in.bin");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("bytes");
    file.close();

    auto fields = open(1);
    ASSERT_EQ(fields.size(), 4);
    EXPECT_FALSE(fields["data"]->custom()[0]->isEnabled());
    // Import takes the written file from this chooser instead of asking the user.
    grid_.recordEditController()->setFileChooser(
        [&](const QString &, const QString &, bool) { return path; });
    press(fields["data"], BlobButton::Import);
    EXPECT_TRUE(fields["data"]->custom()[0]->isEnabled());
    // Import is only staged, so until OK the model still holds row 2's NULL.
    EXPECT_TRUE(model_->largeObjects().blobValueIsEmpty("data", 2));
    qobject_cast<QLineEdit *>(fields["name"]->inputField())->setText("TWO");
    panel()->endSheet(1);
    // The file loads on a worker; the typed values follow once it has.
    ASSERT_WAIT_FOR(model_->editingRowNumber() == 2);
    EXPECT_FALSE(model_->largeObjects().blobValueIsEmpty("data", 2));
    // Writes the row in edit; true means the database took it.
    ASSERT_TRUE(model_->shouldEndEdit());

    // Row 1's NULL note shown as empty text and left alone stays NULL; the empty note of row 2 stays empty.
    fields = open(0);
    panel()->endSheet(1);
    // OK with nothing changed leaves no row in edit.
    EXPECT_EQ(model_->editingRowNumber(), -1);
    EXPECT_TRUE(model_->shouldEndEdit());
    // Reloading and resetting the grid makes the checks read what was stored, not what the edit
    // left in the model.
    ASSERT_TRUE(fixture_->showTable("item"));
    grid_.resultsetReset();
    // NULL comes back as an invalid QVariant, apart from row 2's empty text.
    EXPECT_FALSE(model_->objectValueForColumn("note", 1).isValid());
    EXPECT_EQ(model_->objectValueForColumn("note", 2).toString(), "");
    EXPECT_EQ(model_->objectValueForColumn("name", 2).toString(), "TWO");
    EXPECT_FALSE(model_->largeObjects().blobValueIsEmpty("data", 2));
}
