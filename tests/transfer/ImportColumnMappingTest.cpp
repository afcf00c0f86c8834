// How a file's columns are first mapped to the target table's: by name when the file names them, else by
// position, never by what the values look like, and never two onto one target.
#include "transfer/PlainTextImporter.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace
{

struct Case {
    const char *name;
    QByteArray file;
    QStringList targets;
    QMap<QString, QString> types;
    QStringList autoNumbered;
    // Per source column: its target, or "" for a column left off.
    QStringList expected;
};

// The mapping the importer proposes on its first preview of the file.
QStringList proposedMapping(const Case &c, QList<ImportColumnPtr> *columns = nullptr,
                            const QMap<int, QString> &mappedBefore = {})
{
    QTemporaryDir dir;
    const QString path = dir.filePath("source.txt");
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(c.file);
    file.close();
    ImportOptions options;
    options.reset();
    options.target_column_names = c.targets;
    for (const QString &target : c.targets)
        options.target_column_types.insert(target, c.types.value(target, QStringLiteral("S")));
    options.target_auto_numbered = c.autoNumbered;
    PlainTextImporter reader(options, path);
    reader.autoDetect();
    for (auto it = mappedBefore.begin(); it != mappedBefore.end(); ++it)
        ImportOptions::setMappingOfColumn(*reader.importOptions().import_columns[it.key()], it.value());
    EXPECT_TRUE(reader.openForImport(true)) << reader.error().toStdString();
    QStringList mapping;
    for (const ImportColumnPtr &column : reader.importOptions().import_columns)
        mapping << (column->enabled ? column->map_to : QString());
    if (columns)
        *columns = reader.importOptions().import_columns;
    return mapping;
}

TEST(ImportColumnMapping, ByPositionWithoutNamesAndByNameWithThem)
{
    const QStringList idAbc{"id", "a", "b", "c"};
    const Case cases[] = {
        {"no names: column n into column n, after the numbered column the file leaves out",
         "1;;x\n2;;y\n3;;z\n4;;w\n5;;v\n6;;u\n7;;t\n8;;s\n9;;r\n10;yes;q\n11;no;p\n",
         idAbc,
         {},
         {"id"},
         {"a", "b", "c"}},
        {"no names: as many columns as the table: the numbered column takes the first",
         "1;2;3;4\n5;6;7;8\n",
         idAbc,
         {},
         {"id"},
         {"id", "a", "b", "c"}},
        {"no names: more columns than the table: those after its last are left off",
         "1;2;3;4;5\n6;7;8;9;10\n",
         idAbc,
         {},
         {},
         {"id", "a", "b", "c", ""}},
        {"no names: a column of dates before text columns does not move them",
         "x;2024-03-01;y\nz;2024-03-02;w\n",
         {"p", "q", "r"},
         {},
         {},
         {"p", "q", "r"}},
        {"names in another order go by name", "c,a,b\nx,y,z\n", {"a", "b", "c"}, {}, {}, {"c", "a", "b"}},
        {"a name the table lacks takes the column at its place when that one is free",
         "name,extra,notes\nx,y,z\n",
         {"name", "other", "notes"},
         {},
         {},
         {"name", "other", "notes"}},
        {"two names alike in all but case: the second never takes the first one's column",
         "name,NAME\nx,y\n",
         {"name", "other"},
         {},
         {},
         {"name", "other"}},
        {"two names alike, no other column free: the second is left off",
         "Name,NAME\nx,y\n",
         {"name"},
         {},
         {},
         {"name", ""}},
        {"names alike but for their separators go by name before any goes by position",
         "flag,name.official,name.common\nx,y,z\n",
         {"flag", "name_common", "name_official"},
         {},
         {},
         {"flag", "name_official", "name_common"}},
        {"dots, dashes, blanks and underscores separate the same words, in any case",
         "Name Common;name-official;CCA.2;area\nx;y;z;1\n",
         {"cca_2", "name_official", "name_common"},
         {},
         {},
         {"name_common", "name_official", "cca_2", ""}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(proposedMapping(c), c.expected);
    }
}

TEST(ImportColumnMapping, AGuessedTypeNeverLeavesAColumnOff)
{
    // The second column's rows are empty, so its guessed type is a date; its target is a number.
    const Case c{"", "1;;x\n2;;y\n3;;z\n", {"a", "b", "c"}, {{"a", "N"}, {"b", "N"}}, {}, {"a", "b", "c"}};
    QList<ImportColumnPtr> columns;
    EXPECT_EQ(proposedMapping(c, &columns), c.expected);
    ASSERT_EQ(columns.size(), 3);
    for (const ImportColumnPtr &column : columns)
        EXPECT_TRUE(column->enabled) << column->column_name.toStdString();
    // Read the way its target takes values, as its values allow.
    EXPECT_EQ(columns[1]->input_column_type, "N");
}

TEST(ImportColumnMapping, ATargetAlreadyChosenIsNotProposedAgain)
{
    // The third column was mapped to "a" before: the first column does not get "a" as well.
    const Case c{"", "1;2;3\n4;5;6\n", {"a", "b", "c"}, {}, {}, {"", "b", "a"}};
    EXPECT_EQ(proposedMapping(c, nullptr, {{2, "a"}}), c.expected);
}

} // namespace
