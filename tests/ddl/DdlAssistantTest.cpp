/*
 * The fixture opens an assistant with controller->createNew and moves on with next() only while
 * the Next button is enabled. It fills pages through their widgets and reads the result from
 * sharedData(), from the create page's text and from SQL run through testRoot. The table
 * assistant's pages are stepped in order: introduction (step 0), name (1), columns (2), key (3),
 * constraints (4), one more page, then the script (6), from which Create runs. cleanUp drops the
 * objects these tests create, before and after a test, so a failed run does not break the next
 * one.
 */
#include "../support/SecondSchema.h"
#include "../support/WaitFor.h"
#include "DdlBackendSupport.h"
#include "client/VornAssistantClient.h"
#include "client/VornBrowserClient.h"
#include "client/VornRootClient.h"
#include "ddl/DDLAssistantViewController.h"
#include "ddl/DDLConstraintDetailsViewController.h"
#include "ddl/DDLConstraintTypeViewController.h"
#include "ddl/DDLIndexColumnsViewController.h"
#include "ddl/DDLIndexTypeViewController.h"
#include "ddl/DDLProcedureIdentifierViewController.h"
#include "ddl/DDLProcedureParameterViewController.h"
#include "ddl/DDLScriptViewController.h"
#include "ddl/DDLSequenceAdvancedViewController.h"
#include "ddl/DDLSequenceIdentifierViewController.h"
#include "ddl/DDLSimpleTextViewController.h"
#include "ddl/DDLTableColumnViewController.h"
#include "ddl/DDLTableConstraintViewController.h"
#include "ddl/DDLTableIdentifierViewController.h"
#include "ddl/DDLTableKeyViewController.h"
#include "ddl/DDLTableObjectIdentifierViewController.h"
#include "editor/SQLTextView.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTableWidget>

// The create assistants driven as a user drives them, page by page, on each test database: their page
// rules, their create run and the objects they create.
namespace
{

class DdlAssistantTest : public DdlDatabaseTest
{
protected:
    void SetUp() override
    {
        DdlDatabaseTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // A new parent window for each test, freed in TearDown before the base teardown.
        window = std::make_unique<QWidget>();
        // The assistant client supplies the types and size rules that the column pages use;
        // typeLike and the size checks read it.
        assistantClient = VornAssistantClient::ofRoot(*root);
        ASSERT_TRUE(assistantClient);
        // Objects left by an earlier failed run would make the creates fail.
        cleanUp();
    }
    void TearDown() override
    {
        if (testRoot)
            cleanUp();
        window.reset();
        DdlDatabaseTest::TearDown();
    }
    void cleanUp()
    {
        // "vasst_Orders" is quoted because the mixed-case test keeps the name as typed, and
        // PostgreSQL then stores it case-sensitively.
        if (GetParam() == "PostgreSQL") {
            testRoot->execute("DROP FUNCTION IF EXISTS vasst_f(integer)");
            testRoot->execute("DROP SEQUENCE IF EXISTS vasst_seq");
            testRoot->execute("DROP SCHEMA IF EXISTS " + secondSchema + " CASCADE");
            testRoot->execute("DROP TABLE IF EXISTS \"vasst_Orders\"");
        }
        if (GetParam() == "MySQL") {
            // On MySQL both the unqualified names and the names in the second schema, such as
            // `vorn_test_vasst`.vasst_f, are dropped.
            for (const QString &place : {QString(), QString("`%1`.").arg(secondSchema)}) {
                testRoot->execute("DROP FUNCTION IF EXISTS " + place + "vasst_f");
                for (const char *table : {"vasst_Orders", "vasst_lines"})
                    testRoot->execute("DROP TABLE IF EXISTS " + place + table);
            }
        }
        // These lower-case tables are dropped unqualified, whatever the database.
        for (const char *table : {"vasst_lines", "vasst_orders", "vasst_other"})
            testRoot->execute(QStringLiteral("DROP TABLE IF EXISTS ") + table);
    }
    // SQLite is the one database here without a server; there the schema in sharedData may be
    // empty.
    bool serverDatabase() const { return GetParam() != "SQLite"; }

    // A schema beside the connection's own, shown in the browser as its schema pop-up shows it; the
    // session's unqualified names stay in its own schema.
    void showSecondSchema()
    {
        if (GetParam() == "MySQL")
            ASSERT_TRUE(grantedMariaDbDatabase(secondSchema));
        else if (GetParam() == "SQLite")
            ASSERT_TRUE(testRoot->run("ATTACH DATABASE '" + sqliteTarget(folder_, "second.db").database +
                                      "' AS " + secondSchema));
        else
            ASSERT_TRUE(testRoot->run("CREATE SCHEMA " + secondSchema));
        // The browser lists the new schema only after the metadata cache is reloaded.
        root->reloadConnectionMetaDataCache();
        ASSERT_TRUE(root->browser()->schemas().contains(secondSchema));
        root->browser()->setSelectedSchema(secondSchema);
    }
    // The object as the test's own statements name it: quoted as typed, in the schema shown (the session's
    // own unless a second one is).
    QString objectName(const QString &name) const
    {
        // For example, on PostgreSQL with vasst_second shown, vasst_other becomes
        // "vasst_second"."vasst_other"; with the session's own schema shown it is just vasst_other
        // in double quotes.
        const QString quote = GetParam() == "MySQL" ? "`" : "\"";
        const QString shown = root->browser()->selectedSchema();
        const QString quoted = quote + name + quote;
        return shown == secondSchema ? quote + shown + quote + "." + quoted : quoted;
    }
    // Every kind the database creates, through its assistant, in the schema the browser shows, each
    // checked by what it does to the rows.
    void createEveryKind(const QString &orders);

    DDLAssistantViewController *open(const QString &type)
    {
        controller->createNew(type, window.get());
        // assistantFor hands back the same assistant for a type across runs, as the second-run
        // check in the table test expects.
        DDLAssistantViewController *assistant = controller->assistantFor(type);
        EXPECT_TRUE(assistant && assistant->assistantWindowController());
        return assistant;
    }
    template <class Page> Page *page(DDLAssistantViewController *assistant, const QString &identifier)
    {
        // A page of another class fails the test and returns null.
        auto *found = dynamic_cast<Page *>(assistant->page(identifier));
        EXPECT_TRUE(found) << identifier.toStdString();
        return found;
    }
    // Next, as the button does it (only when it is enabled).
    bool next(DDLAssistantViewController *assistant)
    {
        AssistantWindowController *wizard = assistant->assistantWindowController();
        // Returning false instead of pressing lets a test assert that a page refuses to move on.
        if (!wizard->nextButton()->isEnabled())
            return false;
        wizard->next();
        return true;
    }
    bool shown(DDLAssistantViewController *assistant, const QString &identifier)
    {
        return assistant->assistantWindowController()->currentViewController() == assistant->page(identifier);
    }
    // From the script page: Create, then the outcome on the create page.
    QString create(DDLAssistantViewController *assistant)
    {
        // Create is the script page's Next. The run enters Creating, and the helper waits up to
        // 20000 for it to end, then returns the create page's text whether the run succeeded or
        // failed.
        EXPECT_TRUE(shown(assistant, "scriptScreen"));
        EXPECT_EQ(assistant->assistantWindowController()->nextButton()->text(), "Create");
        EXPECT_TRUE(next(assistant));
        EXPECT_EQ(assistant->createState(), DdlCreateState::Creating);
        VORN_WAIT_UNTIL(assistant->createState() != DdlCreateState::Creating, 20000);
        EXPECT_NE(assistant->createState(), DdlCreateState::Creating);
        return assistant->createPage()->text();
    }
    // The first of the names that the database offers as a type.
    QString typeLike(const QString &wanted)
    {
        // Tries the alternatives in the order given, matching without case. For "INTEGER|INT", a
        // database offering both yields INTEGER, one with only INT yields INT, and one with
        // neither yields its default column type.
        const QStringList types = assistantClient->types();
        for (const QString &name : wanted.split('|'))
            for (const QString &type : types)
                if (type.compare(name, Qt::CaseInsensitive) == 0)
                    return type;
        return assistantClient->defaultColumnType();
    }
    void typeText(QLineEdit *field, const QString &text)
    {
        // QLineEdit::setText does not emit textEdited, so it is emitted here for the pages that
        // react to typing.
        field->setText(text);
        emit field->textEdited(text);
    }
    void select(QComboBox *popUp, const QString &text)
    {
        // findText gives -1 for a missing text, which the assertion then reports with that text.
        popUp->setCurrentIndex(popUp->findText(text));
        ASSERT_GE(popUp->currentIndex(), 0) << text.toStdString();
    }
    void addColumn(DDLTableColumnViewController *columns, const QString &name, const QString &type,
                   const QString &size = QString())
    {
        columns->columnName()->setText(name);
        select(columns->types(), type);
        columns->size()->setText(size);
        // Add must be enabled, so a column the page refuses fails here instead of silently not
        // being added.
        ASSERT_TRUE(columns->addButton()->isEnabled()) << name.toStdString();
        columns->add();
    }
    // A table assistant brought to its script page with an id key column and a label column, and the
    // comment when one is given.
    DDLAssistantViewController *tableUpToScript(const QString &table, const QString &comment = QString())
    {
        // The introduction page comes first, so one next() reaches the name page.
        DDLAssistantViewController *assistant = open("TABLE");
        next(assistant);
        auto *identification = page<DDLTableIdentifierViewController>(assistant, "idScreen");
        typeText(identification->nameField(), table);
        if (!comment.isEmpty())
            identification->commentView()->setPlainText(comment);
        EXPECT_TRUE(next(assistant));
        auto *columns = page<DDLTableColumnViewController>(assistant, "columnScreen");
        addColumn(columns, "id", typeLike("INTEGER|INT"));
        addColumn(columns, "label", typeLike("VARCHAR"), "20");
        EXPECT_TRUE(next(assistant));
        // id becomes the key, so the key page lets Next go on.
        page<DDLTableKeyViewController>(assistant, "keyScreen")->setKeyColumn("id", true);
        // From the key page, past the constraints page and the page after it, to the script.
        for (int step = 0; step < 3; ++step)
            EXPECT_TRUE(next(assistant));
        return assistant;
    }

    const QString secondSchema =
        GetParam() == "MySQL" ? QStringLiteral("vorn_test_vasst") : QStringLiteral("vasst_second");
    std::unique_ptr<QWidget> window;
    std::shared_ptr<VornAssistantClient> assistantClient;
};

TEST_P(DdlAssistantTest, TablePagesValidateNamesSizesColumnsAndKeys)
{
    DDLAssistantViewController *assistant = open("TABLE");
    AssistantWindowController *wizard = assistant->assistantWindowController();
    EXPECT_EQ(wizard->titleField()->text(), "Table Assistant");
    EXPECT_FALSE(wizard->previousButton()->isEnabled());
    // The column page cannot be reached before a name is given.
    EXPECT_FALSE(assistant->canNavigateToPageIdentifier("columnScreen", wizard));
    next(assistant);

    auto *identifier = page<DDLTableIdentifierViewController>(assistant, "idScreen");
    // A space or a hyphen makes a name invalid, and an empty name is refused too.
    for (const QString bad : {"my table", "my-table", ""}) {
        typeText(identifier->nameField(), bad);
        EXPECT_FALSE(wizard->nextButton()->isEnabled()) << bad.toStdString();
    }
    // Spaces around a name are trimmed before it is stored.
    typeText(identifier->nameField(), "  vasst_orders ");
    EXPECT_TRUE(wizard->nextButton()->isEnabled());
    EXPECT_EQ(assistant->sharedData()->value("name"), "vasst_orders");
    // Passes when a schema is stored or when the database is SQLite.
    EXPECT_FALSE(assistant->sharedData()->value("schema").toString().isEmpty() && serverDatabase());
    ASSERT_TRUE(next(assistant));

    auto *columns = page<DDLTableColumnViewController>(assistant, "columnScreen");
    EXPECT_FALSE(wizard->nextButton()->isEnabled());
    // A type with an optional size: "0" is a size, an empty field none.
    QString sized;
    // Picks the last type whose size is shown but optional, if there is one; without one the size
    // checks are skipped.
    for (const QString &type : assistantClient->types())
        if (assistantClient->showSize(type) && !assistantClient->requireSize(type))
            sized = type;
    const QString integer = typeLike("INTEGER|INT");
    addColumn(columns, "a", integer);
    if (!sized.isEmpty()) {
        addColumn(columns, "zero", sized, "0");
        addColumn(columns, "nosize", sized, "");
        const QVariantList records = assistant->sharedData()->value("columns").toList();
        // Row 1 is "zero", stored with size 0; row 2, "nosize", has no size key at all.
        EXPECT_EQ(records.at(1).toMap().value("size"), 0);
        EXPECT_FALSE(records.at(2).toMap().contains("size"));
    }
    // Names compare without case; invalid ones are refused.
    for (const QString duplicate : {"A", " a ", "b c"}) {
        columns->columnName()->setText(duplicate);
        select(columns->types(), integer);
        EXPECT_FALSE(columns->addButton()->isEnabled()) << duplicate.toStdString();
    }
    // A column needs a type.
    columns->columnName()->setText("b");
    columns->types()->setCurrentIndex(-1);
    EXPECT_FALSE(columns->addButton()->isEnabled());
    addColumn(columns, "b", integer);
    EXPECT_TRUE(wizard->nextButton()->isEnabled());
    ASSERT_TRUE(next(assistant));

    auto *key = page<DDLTableKeyViewController>(assistant, "keyScreen");
    // A table with no key column cannot go on until one is set or the key is declined.
    EXPECT_FALSE(wizard->nextButton()->isEnabled());
    key->setKeyColumn("a", true);
    key->setKeyColumn("b", true);
    EXPECT_EQ(assistant->sharedData()->value("keyColumns").toStringList(), (QStringList{"a", "b"}));
    // Declining the key clears the chosen columns and disables the key table.
    key->setDontDefine(true);
    EXPECT_TRUE(wizard->nextButton()->isEnabled());
    EXPECT_TRUE(assistant->sharedData()->value("keyColumns").toStringList().isEmpty());
    EXPECT_FALSE(key->tableView()->isEnabled());
    // Undoing it removes "skipKey" and asks for a key again; b alone then becomes the key.
    key->setDontDefine(false);
    EXPECT_FALSE(assistant->sharedData()->contains("skipKey"));
    EXPECT_FALSE(wizard->nextButton()->isEnabled());
    key->setKeyColumn("b", true);
    ASSERT_TRUE(next(assistant));

    auto *constraints = page<DDLTableConstraintViewController>(assistant, "constraintScreen");
    // A unique constraint on b, so that removing b can be shown to remove the constraint too.
    constraints->selectType(DDLTableConstraintViewController::Unique);
    constraints->constraintName()->setText("vasst_uq");
    select(constraints->columns(), "b");
    constraints->add();
    EXPECT_EQ(assistant->sharedData()->value("constraints").toList().size(), 1);

    // Removing column b takes its key and its constraint with it.
    wizard->selectStep(2);
    // The last row is b, the column added last.
    columns->tableView()->selectRow(columns->tableView()->rowCount() - 1);
    columns->remove();
    EXPECT_TRUE(assistant->sharedData()->value("constraints").toList().isEmpty());
    EXPECT_TRUE(assistant->sharedData()->value("keyColumns").toStringList().isEmpty());
    // With the key gone, the constraints page cannot be reached.
    EXPECT_FALSE(assistant->canNavigateToPageIdentifier("constraintScreen", wizard));
    wizard->selectStep(4);
    // The constraints page no longer offers b.
    EXPECT_EQ(constraints->columns()->findText("b"), -1);

    // A second run starts empty.
    wizard->cancel();
    DDLAssistantViewController *again = open("TABLE");
    // Reopening returns the same assistant, emptied of the cancelled run's columns and key.
    EXPECT_EQ(again, assistant);
    EXPECT_TRUE(again->sharedData()->value("columns").toList().isEmpty());
    EXPECT_FALSE(again->sharedData()->contains("keyColumns"));
}

// While Add is disabled the column page says what the column lacks, next to the button; a column that
// can be added shows no note. MariaDB's VARCHAR needs a size.
TEST_P(DdlAssistantTest, TheColumnPageSaysWhatAColumnLacksBeforeItCanBeAdded)
{
    DDLAssistantViewController *assistant = open("TABLE");
    next(assistant);
    typeText(page<DDLTableIdentifierViewController>(assistant, "idScreen")->nameField(), "vasst_orders");
    ASSERT_TRUE(next(assistant));
    auto *columns = page<DDLTableColumnViewController>(assistant, "columnScreen");
    const QString integer = typeLike("INTEGER|INT");
    addColumn(columns, "id", integer);
    // The first type that requires a size; on MySQL it is expected to be VARCHAR.
    QString needsSize;
    for (const QString &type : assistantClient->types()) {
        if (assistantClient->requireSize(type) && needsSize.isEmpty())
            needsSize = type;
    }
    if (GetParam() == "MySQL") {
        EXPECT_EQ(needsSize, "VARCHAR");
    }
    struct Case {
        QString name;
        QString type;
        QString size;
        QString note;
    };
    // Each case pairs what is typed with the note expected, and an empty note means Add is
    // enabled. "ID" clashes with the "id" added above, since names compare without case.
    QList<Case> cases{{"", integer, "", "The column needs a name."},
                      {"my name", integer, "", "A column name has only letters, digits and \"_\"."},
                      {"ID", integer, "", "There is a column named ID already."},
                      {"label", integer, "", ""}};
    if (!needsSize.isEmpty())
        cases << Case{"label", needsSize, "", QString("A %1 column needs a size.").arg(needsSize)}
              << Case{"label", needsSize, "40", ""};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name.toStdString() + " " + c.type.toStdString());
        columns->columnName()->setText(c.name);
        select(columns->types(), c.type);
        columns->size()->setText(c.size);
        EXPECT_EQ(columns->addButton()->isEnabled(), c.note.isEmpty());
        EXPECT_EQ(columns->addNote()->text(), c.note);
    }
    // With no type chosen, the note asks for one.
    columns->types()->setCurrentIndex(-1);
    EXPECT_EQ(columns->addNote()->text(), "The column needs a type.");
}

TEST_P(DdlAssistantTest, NamePagesSayWhenCapitalsMakeANameCaseSensitive)
{
    for (const QString kind : {"TABLE", "INDEX", "SEQUENCE", "FUNCTION"}) {
        SCOPED_TRACE(kind.toStdString());
        // Kinds the database cannot create are skipped.
        if (!controller->supportCreateNew(kind))
            continue;
        DDLAssistantViewController *assistant = open(kind);
        next(assistant);
        AssistantWindowSubViewController *shown =
            assistant->assistantWindowController()->currentViewController();
        QLabel *note = nullptr;
        // The name note lives on one of three identifier page classes, depending on the kind.
        if (auto *named = dynamic_cast<DDLSchemaObjectIdentifierViewController *>(shown))
            note = named->nameNote();
        else if (auto *onTable = dynamic_cast<DDLTableObjectIdentifierViewController *>(shown))
            note = onTable->nameNote();
        else if (auto *stored = dynamic_cast<DDLProcedureIdentifierViewController *>(shown))
            note = stored->nameNote();
        ASSERT_TRUE(note);
        // The note text is the same whatever the database, but it is shown only on PostgreSQL.
        EXPECT_EQ(!note->isHidden(), GetParam() == "PostgreSQL");
        EXPECT_EQ(note->text(), "Names with capitals are case-sensitive in PostgreSQL");
        assistant->assistantWindowController()->cancel();
    }
}

TEST_P(DdlAssistantTest, CreateRunReportsRefusalAndFailureAndCanBeRetried)
{
    DDLAssistantViewController *assistant = tableUpToScript("vasst_orders");
    AssistantWindowController *wizard = assistant->assistantWindowController();

    // Another action holds the root: nothing runs and the user may go back.
    ASSERT_TRUE(root->reserveRoot("Something else"));
    // Create from the script page while the root is reserved runs nothing and shows "ERROR".
    next(assistant);
    ASSERT_WAIT_FOR(assistant->createPage()->text() == "ERROR");
    root->releaseReservedRoot();
    // The assistant is back to editing, with Back and Cancel available.
    EXPECT_EQ(assistant->createState(), DdlCreateState::Editing);
    EXPECT_TRUE(wizard->previousButton()->isEnabled());
    EXPECT_TRUE(assistant->canCancelAssistantWindowController(wizard));
    EXPECT_FALSE(root->reserved());

    // The table exists already: the error shows and the pages keep their input.
    ASSERT_TRUE(testRoot->run(GetParam() == "MySQL" ? "CREATE TABLE vasst_orders (x INT)"
                                                    : "CREATE TABLE vasst_orders (x INTEGER)"));
    // Back from the create page to the script page, where create() expects to start.
    wizard->previous();
    const QString failed = create(assistant);
    EXPECT_TRUE(failed.startsWith("There was an error creating the new table:")) << failed.toStdString();
    EXPECT_TRUE(failed.endsWith("try again.")) << failed.toStdString();
    EXPECT_EQ(assistant->createState(), DdlCreateState::Editing);
    EXPECT_TRUE(wizard->previousButton()->isEnabled());
    // Next stays disabled on the failed create page; Back is the way on.
    EXPECT_FALSE(wizard->nextButton()->isEnabled());
    // The failed run still triggers a metadata reload.
    EXPECT_GE(document->backgroundReloads, 1);

    // Back to the name, another table, and Create again.
    document->commitBeforeVisible = true;
    // Step 1 is the name page and step 6 the script page; the pages in between keep their input,
    // so the script can be reached at once.
    wizard->selectStep(1);
    typeText(page<DDLTableIdentifierViewController>(assistant, "idScreen")->nameField(), "vasst_other");
    ASSERT_TRUE(assistant->canNavigateToPageIdentifier("scriptScreen", wizard));
    wizard->selectStep(6);
    const QString created = create(assistant);
    EXPECT_TRUE(created.startsWith("Successfully created a new table.")) << created.toStdString();
    // The success text includes a note that names the database type.
    EXPECT_TRUE(created.contains(QString("Please note that on %1 databases").arg(GetParam())));
    EXPECT_EQ(assistant->createState(), DdlCreateState::Created);
    // After a successful create, Back, Cancel and the earlier pages are closed, and only Finish is
    // left.
    EXPECT_FALSE(wizard->previousButton()->isEnabled());
    EXPECT_FALSE(assistant->canCancelAssistantWindowController(wizard));
    EXPECT_FALSE(assistant->canNavigateToPageIdentifier("idScreen", wizard));
    EXPECT_EQ(wizard->nextButton()->text(), "Finish");
    // The insert shows the new table has the id and label columns.
    EXPECT_TRUE(testRoot->run("INSERT INTO vasst_other (id, label) VALUES (1, 'x')"));
    EXPECT_FALSE(root->reserved());
    // Finish closes the sheet.
    wizard->next();
    EXPECT_FALSE(wizard->isVisible());
}

TEST_P(DdlAssistantTest, ScriptPageInsertsIntoTheEditorAndCloses)
{
    DDLAssistantViewController *assistant = tableUpToScript("vasst_orders");
    auto *script = page<DDLScriptViewController>(assistant, "scriptScreen");
    EXPECT_TRUE(script->script().text.startsWith("CREATE TABLE "));
    // insert() hands the script text to the document unchanged and closes the wizard.
    script->insert();
    ASSERT_EQ(document->insertedCode.size(), 1);
    EXPECT_EQ(document->insertedCode.first(), script->script().text);
    EXPECT_FALSE(assistant->assistantWindowController()->isVisible());
}

// A table's comment is stored as typed, every character of it, read back as bytes; where the database would
// store a character as "?" the page names it and waits before anything runs, and where tables have no
// comment the field is off rather than dropping what is typed.
TEST_P(DdlAssistantTest, ATableCommentIsStoredAsTypedOrRefusedBeforeAnythingRuns)
{
    DDLAssistantViewController *assistant = open("TABLE");
    next(assistant);
    auto *identification = page<DDLTableIdentifierViewController>(assistant, "idScreen");
    typeText(identification->nameField(), "vasst_other");
    // On SQLite the comment field is disabled with a placeholder, and the test ends there.
    if (GetParam() == "SQLite") {
        EXPECT_FALSE(identification->commentView()->isEnabled());
        EXPECT_EQ(identification->commentView()->placeholderText(),
                  "Tables of this database have no comment");
        assistant->assistantWindowController()->cancel();
        return;
    }
    const QString astral = QString::fromUtf8("launch \xF0\x9F\x9A\x80 day");
    identification->commentView()->setPlainText(astral);
    QLabel *note = identification->commentNote();
    // On MySQL a character that would be stored as "?" is named in the note, and Next refuses
    // until it is removed.
    if (GetParam() == "MySQL") {
        EXPECT_FALSE(note->isHidden());
        EXPECT_EQ(note->text(),
                  QString::fromUtf8("MySQL and MariaDB store \xE2\x80\x9C\xF0\x9F\x9A\x80\xE2\x80\x9D "
                                    "in a comment as \xE2\x80\x9C?\xE2\x80\x9D: remove it to continue."));
        EXPECT_FALSE(next(assistant)) << "the page waits while the comment would change";
        identification->commentView()->setPlainText("launch day");
    }
    // On PostgreSQL the note stays hidden for the same text; on MySQL it hides once the text is
    // changed.
    EXPECT_TRUE(note->isHidden());
    EXPECT_TRUE(note->text().isEmpty());
    assistant->assistantWindowController()->cancel();

    // kept mixes non-ASCII text with a single-quoted word, a backslash and a newline, so the
    // script's quoting and escaping are exercised.
    const QString kept =
        QString::fromUtf8("caf\xC3\xA9 \xE2\x80\x93 \xE4\xB8\xAD\xE6\x96\x87 'quoted' \\ back\nline");
    QStringList comments{kept};
    // The astral string is tried only on the databases that did not refuse it above.
    if (GetParam() != "MySQL")
        comments << astral;
    // In the session's own schema, then in a second one the browser shows.
    for (const bool second : {false, true}) {
        if (second) {
            ASSERT_NO_FATAL_FAILURE(showSecondSchema());
        }
        const QString schema = root->browser()->selectedSchema();
        SCOPED_TRACE(schema.toStdString());
        for (const QString &comment : comments) {
            SCOPED_TRACE(comment.toStdString());
            // Dropped before each run, so the create does not fail on the table left by the
            // previous comment.
            testRoot->execute("DROP TABLE IF EXISTS " + objectName("vasst_other"));
            DDLAssistantViewController *run = tableUpToScript("vasst_other", comment);
            const QString created = create(run);
            EXPECT_TRUE(created.startsWith("Successfully created a new table.")) << created.toStdString();
            // Reads the stored comment as hex, so no client-side conversion can hide a changed
            // byte: hex(TABLE_COMMENT) on MySQL, the UTF-8 bytes of obj_description on PostgreSQL.
            const QString stored =
                GetParam() == "MySQL"
                    ? firstValue(QString("SELECT hex(TABLE_COMMENT) FROM information_schema.TABLES WHERE "
                                         "TABLE_SCHEMA = '%1' AND TABLE_NAME = 'vasst_other'")
                                     .arg(schema))
                    : firstValue(
                          QString("SELECT encode(convert_to(obj_description('%1.vasst_other'::regclass, "
                                  "'pg_class'), 'UTF8'), 'hex')")
                              .arg(schema));
            // QByteArray::toHex gives lower case and MySQL's hex() upper case, so both sides are
            // upper-cased before comparing.
            EXPECT_EQ(stored.toUpper(), QString::fromLatin1(comment.toUtf8().toHex().toUpper()));
        }
        testRoot->execute("DROP TABLE IF EXISTS " + objectName("vasst_other"));
    }
}

// The table pages answer the keyboard: Return in a column's fields adds the column typed there (and never
// moves on while one is typed), with nothing typed it is Next; after Add the next column's name is typed
// at once; Return on the script presses Create.
TEST_P(DdlAssistantTest, TablePagesAnswerReturnAndKeepTheKeyboardAtTheNextColumn)
{
    DDLAssistantViewController *assistant = open("TABLE");
    AssistantWindowController *wizard = assistant->assistantWindowController();
    next(assistant);
    typeText(page<DDLTableIdentifierViewController>(assistant, "idScreen")->nameField(), "vasst_orders");
    ASSERT_TRUE(next(assistant));
    auto *columns = page<DDLTableColumnViewController>(assistant, "columnScreen");
    const QString integer = typeLike("INTEGER|INT");
    const QString varchar = typeLike("VARCHAR");
    // Each case types a column and presses Return in one of the column's fields, and columnsAfter
    // is the expected column count. The last case, "ID", clashes with "id", so nothing is added.
    const struct {
        QLineEdit *field;
        QString name;
        QString type;
        QString size;
        int columnsAfter;
    } cases[] = {
        {columns->size(), "label", varchar, "20", 1},
        {columns->columnName(), "id", integer, "", 2},
        {columns->defaultValue(), "note", varchar, "8", 3},
        {columns->size(), "ID", integer, "", 3}, // taken: nothing is added, and the page stays
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        columns->columnName()->setText(c.name);
        select(columns->types(), c.type);
        columns->size()->setText(c.size);
        // The field gets focus, as it would when a user types there.
        c.field->setFocus();
        QTest::keyClick(c.field, Qt::Key_Return);
        EXPECT_EQ(assistant->sharedData()->value("columns").toList().size(), c.columnsAfter);
        EXPECT_TRUE(shown(assistant, "columnScreen"));
    }
    // The size typed with the first column is stored as the number 20 where VARCHAR shows a size.
    if (assistantClient->showSize(varchar)) {
        EXPECT_EQ(assistant->sharedData()->value("columns").toList().value(0).toMap().value("size"), 20);
    }

    // A click on Add leaves the keyboard in the emptied name field.
    columns->columnName()->setText("amount");
    select(columns->types(), integer);
    QTest::mouseClick(columns->addButton(), Qt::LeftButton);
    EXPECT_EQ(assistant->sharedData()->value("columns").toList().size(), 4);
    // After a click on Add, focus returns to the name field, cleared for the next column.
    EXPECT_EQ(wizard->focusWidget(), columns->columnName());
    EXPECT_TRUE(columns->columnName()->text().isEmpty());

    // Nothing typed: Return is the window's Next.
    QTest::keyClick(columns->columnName(), Qt::Key_Return);
    EXPECT_TRUE(shown(assistant, "keyScreen"));
    page<DDLTableKeyViewController>(assistant, "keyScreen")->setKeyColumn("id", true);
    for (int step = 0; step < 3; ++step)
        ASSERT_TRUE(next(assistant));
    ASSERT_TRUE(shown(assistant, "scriptScreen"));

    // The script has the keyboard; Return creates the table.
    auto *script = page<DDLScriptViewController>(assistant, "scriptScreen");
    // The script page gives its text view the focus on arrival.
    EXPECT_EQ(wizard->focusWidget(), script->textView());
    QTest::keyClick(script->textView(), Qt::Key_Return);
    // Return there acts as Create: the create page shows and the run starts.
    EXPECT_TRUE(shown(assistant, "createScreen"));
    VORN_WAIT_UNTIL(assistant->createState() != DdlCreateState::Creating, 20000);
    EXPECT_TRUE(assistant->createPage()->text().startsWith("Successfully"))
        << assistant->createPage()->text().toStdString();
    // All four columns entered by keyboard and by click exist in the created table.
    EXPECT_TRUE(
        testRoot->run("INSERT INTO vasst_orders (id, label, note, amount) VALUES (1, 'one', 'n', 2)"));
}

void DdlAssistantTest::createEveryKind(const QString &orders)
{
    // A referenced table with a key, then the orders table through the table assistant.
    ASSERT_TRUE(
        testRoot->run("CREATE TABLE " + objectName("vasst_lines") + " (lid INTEGER NOT NULL PRIMARY KEY)"));
    ASSERT_TRUE(testRoot->run("INSERT INTO " + objectName("vasst_lines") + " (lid) VALUES (7)"));
    DDLAssistantViewController *table = tableUpToScript(orders);
    ASSERT_TRUE(create(table).startsWith("Successfully")) << table->createPage()->text().toStdString();
    // Row 7, 'seven', is the row that the unique index and the foreign key are checked against.
    ASSERT_TRUE(testRoot->run("INSERT INTO " + objectName(orders) + " (id, label) VALUES (7, 'seven')"));
    // Next on the finished create page is Finish; it closes the page before the next assistant
    // opens.
    table->assistantWindowController()->next();

    // A unique descending index on label.
    DDLAssistantViewController *index = open("INDEX");
    next(index);
    auto *indexId = page<DDLTableObjectIdentifierViewController>(index, "idScreen");
    typeText(indexId->nameField(), "vasst_ix");
    // The table pop-up lists the table under the name it was given, such as "vasst_Orders" as
    // typed.
    select(indexId->tablePopUp(), orders);
    ASSERT_TRUE(next(index));
    page<DDLIndexTypeViewController>(index, "typeScreen")->selectType(DDLIndexTypeViewController::Unique);
    ASSERT_TRUE(next(index));
    auto *indexColumns = page<DDLIndexColumnsViewController>(index, "columnScreen");
    // The columns page refuses to go on until an index column is chosen.
    EXPECT_FALSE(index->assistantWindowController()->nextButton()->isEnabled());
    const QList<QListWidgetItem *> label =
        indexColumns->availableColumnsTable()->findItems("label", Qt::MatchExactly);
    ASSERT_EQ(label.size(), 1);
    indexColumns->availableColumnsTable()->setCurrentItem(label.first());
    // label is added in descending order.
    indexColumns->addDesc();
    ASSERT_TRUE(next(index));
    // Two steps lead from the columns page to the script page.
    ASSERT_TRUE(next(index));
    ASSERT_TRUE(create(index).startsWith("Successfully")) << index->createPage()->text().toStdString();
    // The unique index refuses a second 'seven'.
    EXPECT_FALSE(testRoot->run("INSERT INTO " + objectName(orders) + " (id, label) VALUES (8, 'seven')"));
    index->assistantWindowController()->next();
    // SQLite creates tables and indexes only.
    if (!controller->supportCreateNew("CONSTRAINT"))
        return;

    // A foreign key from orders.id to the key of vasst_lines.
    DDLAssistantViewController *constraint = open("CONSTRAINT");
    next(constraint);
    auto *constraintId = page<DDLTableObjectIdentifierViewController>(constraint, "idScreen");
    typeText(constraintId->nameField(), "vasst_fk");
    select(constraintId->tablePopUp(), orders);
    ASSERT_TRUE(next(constraint));
    page<DDLConstraintTypeViewController>(constraint, "typeScreen")
        ->selectType(DDLConstraintTypeViewController::ForeignKey);
    ASSERT_TRUE(next(constraint));
    auto *details = page<DDLConstraintDetailsViewController>(constraint, "detailsScreen");
    const QList<QListWidgetItem *> id = details->availableColumnsTable()->findItems("id", Qt::MatchExactly);
    ASSERT_EQ(id.size(), 1);
    details->availableColumnsTable()->setCurrentItem(id.first());
    details->add();
    // The reference is listed as the table with its key columns in parentheses.
    const int lines = details->references()->findText("vasst_lines (lid)");
    ASSERT_GE(lines, 0);
    details->chooseReference(lines);
    ASSERT_TRUE(next(constraint));
    ASSERT_TRUE(next(constraint));
    ASSERT_TRUE(create(constraint).startsWith("Successfully"))
        << constraint->createPage()->text().toStdString();
    // 9 has no matching row in vasst_lines, so the foreign key refuses it until lid 9 is inserted.
    EXPECT_FALSE(testRoot->run("INSERT INTO " + objectName(orders) + " (id, label) VALUES (9, 'nine')"));
    ASSERT_TRUE(testRoot->run("INSERT INTO " + objectName("vasst_lines") + " (lid) VALUES (9)"));
    EXPECT_TRUE(testRoot->run("INSERT INTO " + objectName(orders) + " (id, label) VALUES (9, 'nine')"));
    constraint->assistantWindowController()->next();

    // A sequence counting down from 100 by 5, where the database has sequences.
    if (controller->supportCreateNew("SEQUENCE")) {
        DDLAssistantViewController *sequence = open("SEQUENCE");
        next(sequence);
        typeText(page<DDLSequenceIdentifierViewController>(sequence, "idScreen")->nameField(), "vasst_seq");
        ASSERT_TRUE(next(sequence));
        auto *settings = page<DDLSequenceAdvancedViewController>(sequence, "advancedScreen");
        settings->setOwnValue(DDLSequenceAdvancedViewController::Start, "100");
        settings->setOwnValue(DDLSequenceAdvancedViewController::Increment, "-5");
        settings->setOwnValue(DDLSequenceAdvancedViewController::Max, "100");
        // "1x" is not a number, so Next is disabled until the minimum is corrected.
        settings->setOwnValue(DDLSequenceAdvancedViewController::Min, "1x");
        EXPECT_FALSE(sequence->assistantWindowController()->nextButton()->isEnabled());
        settings->setOwnValue(DDLSequenceAdvancedViewController::Min, "-1000");
        settings->setCycle(DDLSequenceAdvancedViewController::CycleOff);
        ASSERT_TRUE(next(sequence));
        ASSERT_TRUE(create(sequence).startsWith("Successfully"))
            << sequence->createPage()->text().toStdString();
        // Starting at 100 with increment -5, the first two values are 100 and 95.
        EXPECT_EQ(firstValue("SELECT nextval('" + objectName("vasst_seq") + "')"), "100");
        EXPECT_EQ(firstValue("SELECT nextval('" + objectName("vasst_seq") + "')"), "95");
        sequence->assistantWindowController()->next();
    }

    // A function with one parameter that returns NULL until its code is written.
    DDLAssistantViewController *function = open("FUNCTION");
    next(function);
    auto *functionId = page<DDLProcedureIdentifierViewController>(function, "idScreen");
    typeText(functionId->nameField(), "vasst_f");
    select(functionId->returnType(), typeLike("INTEGER|INT"));
    ASSERT_TRUE(next(function));
    auto *parameters = page<DDLProcedureParameterViewController>(function, "parameterScreen");
    parameters->nameField()->setText("amount");
    select(parameters->type(), typeLike("INTEGER|INT"));
    ASSERT_TRUE(parameters->addButton()->isEnabled());
    parameters->add();
    // Parameter names compare without case, so "AMOUNT" clashes with "amount".
    parameters->nameField()->setText("AMOUNT");
    EXPECT_FALSE(parameters->addButton()->isEnabled());
    ASSERT_TRUE(next(function));
    ASSERT_TRUE(create(function).startsWith("Successfully")) << function->createPage()->text().toStdString();
    // Calling the function with 1 shows it exists and takes one integer; its result is not
    // checked.
    EXPECT_TRUE(testRoot->run("SELECT " + objectName("vasst_f") + "(1)"));
    function->assistantWindowController()->next();
}

TEST_P(DdlAssistantTest, AssistantsCreateTableIndexConstraintSequenceAndFunction)
{
    ASSERT_NO_FATAL_FAILURE(createEveryKind("vasst_orders"));
}

// On SQLite the second schema is an attached database, which the session cannot make its own.
TEST_P(DdlAssistantTest, AssistantsCreateInTheSchemaTheBrowserShows)
{
    // own is read before the second schema is selected.
    const QString own = root->browser()->selectedSchema();
    ASSERT_NO_FATAL_FAILURE(showSecondSchema());
    // A table name typed in mixed case is kept as typed.
    ASSERT_NO_FATAL_FAILURE(createEveryKind("vasst_Orders"));
    const QString quote = GetParam() == "MySQL" ? "`" : "\"";
    // Selecting from the table in the session's own schema must fail, showing that the assistants
    // created it in the schema shown.
    EXPECT_FALSE(testRoot->execute(QString("SELECT count(*) FROM %1%2%1.%1vasst_Orders%1").arg(quote, own)))
        << "nothing went to the session's own schema";
}

VORN_FOR_EVERY_DATABASE(DdlAssistantTest);

} // namespace
