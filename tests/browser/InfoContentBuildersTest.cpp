// The content builders: which backend values become which lines, under which labels, in which order.
#include "browser/InfoContentBuilders.h"

#include <gtest/gtest.h>

namespace
{
// A group as text: "title|arrangement|name=value;name=value", a null name or value shown as "~".
QString describe(const InfoItemGroup &group)
{
    // An item that carries an element gets "@" and that element's type appended. A linked table
    // name therefore reads "EMP@TABLE", while the same name from noLink reads just "EMP".
    QStringList items;
    for (const InfoItem &item : group.items)
        items << (item.name.isNull() ? "~" : item.name) + "=" + (item.value.isNull() ? "~" : item.value) +
                     (item.element ? "@" + item.element->type() : QString());
    // The arrangement is printed as a number. "Primary key|1|~=-" is a group titled Primary key,
    // with arrangement 1 and one item that has a null name and the value "-". A group with no
    // items ends in a bare "|", as the constraint headings do.
    return QString("%1|%2|%3")
        .arg(group.title.isNull() ? "~" : group.title)
        .arg(group.infoItemGroupArrangement)
        .arg(items.join(";"));
}

// Gives one string per group, in the builder's order, so comparing whole lists checks the order
// and count of groups as well as their content.
QStringList describe(const QList<InfoItemGroup> &groups)
{
    QStringList all;
    for (const InfoItemGroup &group : groups)
        all << describe(group);
    return all;
}

// A link factory that answers every request with an element in schema HR, with the asked name,
// type and browser type. The expected strings can then show which values a builder turns into
// links.
BrowserElementPtr anyLink(const QString &name, const QString &type, qint64 browserType)
{
    return std::make_shared<BrowserElement>(name, "HR", type, browserType);
}

// A link factory that refuses every request. A builder must then still show the value, only
// without an element.
BrowserElementPtr noLink(const QString &, const QString &, qint64)
{
    return nullptr;
}
} // namespace

TEST(InfoContentBuildersTest, GeneralGroupsFollowTheObjectsProperties)
{
    // One table row: a label for SCOPED_TRACE, the backend's generic map, and the expected groups
    // as describe() renders them.
    struct Case {
        const char *what;
        QVariantMap generic;
        QStringList groups;
    };
    // The first two cases pin the rule for keys. No primaryKeyColumns entry at all yields a
    // Primary key group holding "-", while an empty list yields no key group. The schemaTerm or
    // catalogTerm value labels the second General item, so "database" gives "Database=shop".
    // Backend values are reworded, such as "yes" to "Yes" and "R" to "Referential", while the code
    // "C" without a condition stays as given.
    const QList<Case> cases{
        {"a table without a primary key shows a dash, its statistics and options",
         {{"name", "EMP"},
          {"type", "TABLE"},
          {"schema", "HR"},
          {"schemaTerm", "schema"},
          {"rows", "14"},
          {"engine", "InnoDB"},
          {"logging", "yes"},
          {"comment", "Staff"}},
         {"~|0|Name=EMP;Schema=HR;Type=TABLE", "Primary key|1|~=-",
          "Last analysis|4|Estimated number of records=14", "Table options|0|Logging=Yes;Engine=InnoDB",
          "Comment|8|~=Staff"}},
        {"an empty key list shows no key group; a database is called so",
         {{"name", "EMP"},
          {"type", "TABLE"},
          {"schema", "shop"},
          {"schemaTerm", "database"},
          {"primaryKeyColumns", QStringList()}},
         {"~|0|Name=EMP;Database=shop;Type=TABLE"}},
        {"a view without key columns has no key group",
         {{"name", "V"}, {"type", "VIEW"}, {"schema", "HR"}},
         {"~|0|Name=V;Schema=HR;Type=VIEW"}},
        {"a partition count appears with the partitions list; catalog terms as given",
         {{"name", "S"},
          {"type", "TABLE"},
          {"catalog", "c1"},
          {"catalogTerm", "database"},
          {"partitions", QVariantList{QVariantMap{{"name", "p1"}}, QVariantMap{{"name", "p2"}}}},
          {"primaryKeyColumns", QStringList{"A", "B"}}},
         {"~|0|Name=S;Database=c1;Type=TABLE;Partitions=2", "Primary key|1|~=A, B"}},
        {"an index links its table and says yes for unique",
         {{"name", "IX"}, {"type", "INDEX"}, {"tablename", "EMP"}, {"uniqueness", "unique"}},
         {"~|0|Name=IX;Type=INDEX", "Table|0|~=EMP@TABLE", "~|0|Unique=Yes;Status=~"}},
        {"a referential constraint describes its reference",
         {{"name", "FK"},
          {"type", "CONSTRAINT"},
          {"tablename", "EMP"},
          {"constraint_type", "R"},
          {"constraintColumns", QStringList{"DEPT"}},
          {"referencetable", "DEPT"},
          {"referencefirstcolumn", "ID"}},
         {"~|0|Name=FK;Type=CONSTRAINT", "Table|0|~=EMP@TABLE", "Constraint type|0|~=Referential",
          "~|0|References=DEPT@TABLE", "Description|8|~=DEPT references DEPT (ID)"}},
        {"a check without its condition keeps the code and has no description",
         {{"name", "CK"}, {"type", "CONSTRAINT"}, {"constraint_type", "C"}},
         {"~|0|Name=CK;Type=CONSTRAINT", "Constraint type|0|~=C"}},
        {"a primary key constraint",
         {{"name", "PK"},
          {"type", "CONSTRAINT"},
          {"constraint_type", "P"},
          {"constraintColumns", QStringList{"ID"}}},
         {"~|0|Name=PK;Type=CONSTRAINT", "Constraint type|0|~=Primary key",
          "Description|8|~=ID, primary key"}},
    };
    for (const Case &c : cases) {
        // Names the failing case in gtest's output, since every case runs through the same
        // assertion.
        SCOPED_TRACE(c.what);
        EXPECT_EQ(describe(InfoContentBuilders::generalGroups(c.generic, anyLink)), c.groups);
    }
}

TEST(InfoContentBuildersTest, LinksOnlyToWhatTheInfoCanDescribe)
{
    const QVariantMap index{{"name", "IX"}, {"type", "INDEX"}, {"tablename", "EMP"}};
    // Index 1 is the Table group. With linking refused it keeps the table name but loses the
    // "@TABLE" that the first test expects for the same input.
    EXPECT_EQ(describe(InfoContentBuilders::generalGroups(index, noLink)).at(1), "Table|0|~=EMP");
}

TEST(InfoContentBuildersTest, ColumnTextsAndFunctionResults)
{
    // The ___RETURN___ row leaves the column list and becomes a Function result group, placed
    // first, with arrangement 16. The other rows keep their order in one group of arrangement 10.
    // Size, default and NoNulls "YES" extend the type text to "NUMBER (10), default 0, not null".
    // ptype IN adds "(in)", and a row with no type gives ".".
    const QVariantList columns{
        QVariantMap{{"name", "ID"}, {"type", "NUMBER"}, {"size", "10"}, {"default", "0"}, {"NoNulls", "YES"}},
        QVariantMap{{"name", "___RETURN___"}, {"type", "INTEGER"}},
        QVariantMap{{"name", "P"}, {"type", "VARCHAR2"}, {"ptype", "IN"}},
        QVariantMap{{"name", "X"}},
    };
    EXPECT_EQ(describe(InfoContentBuilders::columnGroups(columns)),
              (QStringList{"~|16|Function result=~;~=INTEGER",
                           "~|10|ID=NUMBER (10), default 0, not null;P=VARCHAR2 (in);X=."}));
}

TEST(InfoContentBuildersTest, IndexTextsWithDirectionsUnicityAndPartitions)
{
    // names gives the order and the set of groups, so IX3, absent from every other map, still gets
    // a group with ".". Column lists pair a name with a direction: "ID","A","NAME","D" reads "ID
    // asc, NAME desc", and the "?" after C adds no direction. Unicity adds "(unique)" or
    // "(non-unique)". Partitions add a second line that starts with "Locally" only where locality
    // is LOCAL.
    const QVariantMap indexes{
        {"names", QStringList{"IX1", "IX2", "IX3"}},
        {"columns",
         QVariantMap{{"IX1", QStringList{"ID", "A", "NAME", "D"}}, {"IX2", QStringList{"C", "?"}}}},
        {"unicity", QVariantMap{{"IX1", "UNIQUE"}, {"IX2", "NONUNIQUE"}}},
        {"indexPartitions",
         QVariantMap{
             {"IX1",
              QVariantMap{{"partitionCount", "8"}, {"locality", "LOCAL"}, {"partitioningType", "HASH"}}},
             {"IX2", QVariantMap{{"partitionCount", "4"}, {"partitioningType", "RANGE"}}}}}};
    EXPECT_EQ(
        describe(InfoContentBuilders::indexGroups(indexes, anyLink)),
        (QStringList{
            "~|24|IX1=~@INDEX;~=ID asc, NAME desc (unique)\nLocally partitioned with 8 'HASH' partitions",
            "~|24|IX2=~@INDEX;~=C (non-unique)\nPartitioned with 4 'RANGE' partitions",
            "~|24|IX3=~@INDEX;~=."}));
    // An empty names list gives one group whose item name is the notice, with arrangement 0
    // instead of 24.
    EXPECT_EQ(describe(InfoContentBuilders::indexGroups({{"names", QStringList()}}, anyLink)),
              QStringList{"~|0|This table does not have indexes=~"});
}

TEST(InfoContentBuildersTest, ConstraintTextsAndHeadings)
{
    // A P constraint shows its columns followed by "primary key"; a C constraint shows its
    // condition as the text.
    const QVariantMap primary{{"name", "PK"}, {"type", "P"}, {"constraintColumns", QStringList{"ID"}}};
    const QVariantMap check{{"name", "CK"}, {"type", "C"}, {"condition", "X > 0"}};
    // An R constraint gets a second item, "references" plus othertable. The EXT one below is filed
    // under External constraints, with "is referenced by" plus its othertable.
    const QVariantMap reference{{"name", "FK"},
                                {"type", "R"},
                                {"constraintColumns", QStringList{"D", "E"}},
                                {"othertable", "DEPT"},
                                {"otherfirstcolumn", "ID"}};
    const QVariantMap external{
        {"name", "XK"}, {"type", "EXT"}, {"constraintColumns", QStringList{"ID"}}, {"othertable", "EMP"}};
    // Headings are groups with a title and no items, each placed before the constraints it covers.
    EXPECT_EQ(describe(InfoContentBuilders::constraintGroups({primary, check, reference, external}, anyLink)),
              (QStringList{"Local constraints|0|", "~|16|PK=~@CONSTRAINT;~=ID, primary key",
                           "~|16|CK=~@CONSTRAINT;~=X > 0", "~|16|FK=~@CONSTRAINT;~=D, E;~=references DEPT",
                           "External constraints|0|", "~|16|XK=~@CONSTRAINT;~=ID;~=is referenced by EMP"}));
    // With no local constraint, the Local constraints heading is left out entirely.
    EXPECT_EQ(describe(InfoContentBuilders::constraintGroups({external}, anyLink)),
              (QStringList{"External constraints|0|", "~|16|XK=~@CONSTRAINT;~=ID;~=is referenced by EMP"}));
    // An empty list gives the notice instead of any heading.
    EXPECT_EQ(describe(InfoContentBuilders::constraintGroups({}, anyLink)),
              QStringList{"~|0|This table does not have constraints=~"});
}

TEST(InfoContentBuildersTest, PartitionTextsByTypeAndValues)
{
    struct Case {
        QString type;
        QVariantMap partition;
        QString text;
    };
    // A LIST high value with a comma reads "Values", and one without reads "Value". DEFAULT for
    // LIST and MAXVALUE for RANGE both read "Rest values". A row count adds "(n rows)", or stands
    // alone for HASH, and a HASH partition with no rows gives a null value, shown as "~".
    const QList<Case> cases{
        {"LIST",
         {{"name", "P"}, {"highValue", "'NL','BE'"}, {"rows", "1200"}},
         "Values 'NL','BE' (1200 rows)"},
        {"LIST", {{"name", "P"}, {"highValue", "'NL'"}}, "Value 'NL'"},
        {"LIST", {{"name", "P"}, {"highValue", "DEFAULT"}}, "Rest values"},
        {"RANGE", {{"name", "P"}, {"highValue", "MAXVALUE"}}, "Rest values"},
        {"RANGE", {{"name", "P"}, {"highValue", "10"}, {"rows", "3"}}, "High value 10 (3 rows)"},
        {"HASH", {{"name", "P"}, {"rows", "7"}}, "7 rows"},
        {"HASH", {{"name", "P"}}, "~"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        // Each case wraps its partition in a one-element list, so the summary always counts 1.
        const QVariantMap generic{{"partitioningType", c.type}, {"partitions", QVariantList{c.partition}}};
        const QList<InfoItemGroup> groups = InfoContentBuilders::partitionGroups(generic);
        // The summary group must come before the list group. ASSERT stops the case before first()
        // and last() would read a wrong shape.
        ASSERT_EQ(groups.size(), 2);
        EXPECT_EQ(describe(groups.first()), "~|0|Partitioning type=" + c.type + ";Partitions=1");
        EXPECT_EQ(describe(groups.last()), "~|16|P=~;~=" + c.text);
    }
    // No partitions entry at all gives the notice as a value, not as a name.
    EXPECT_EQ(describe(InfoContentBuilders::partitionGroups({})),
              QStringList{"~|0|~=This object is not partitioned"});
    // Partitions without a partitioningType still get a summary, with "-" as the type.
    const QVariantMap untyped{{"partitions", QVariantList{QVariantMap{{"name", "P"}}}}};
    EXPECT_EQ(describe(InfoContentBuilders::partitionGroups(untyped).first()),
              "~|0|Partitioning type=-;Partitions=1");
}

TEST(InfoContentBuildersTest, DataDefinitionIsTrimmedOrSaysItIsMissing)
{
    // Leading and trailing newlines and spaces are dropped. A null string and a whitespace-only
    // one both give the notice.
    EXPECT_EQ(describe(InfoContentBuilders::ddlGroups("\n  CREATE TABLE T (A INT)\n\n")),
              QStringList{"~|8|~=CREATE TABLE T (A INT)"});
    EXPECT_EQ(describe(InfoContentBuilders::ddlGroups(QString())),
              QStringList{"~|8|~=DDL for this object is not available"});
    EXPECT_EQ(describe(InfoContentBuilders::ddlGroups(" \n ")),
              QStringList{"~|8|~=DDL for this object is not available"});
}

TEST(InfoContentBuildersTest, TriggersListTheirNames)
{
    // Each trigger name becomes an item with a null value, all in one group of arrangement 16.
    EXPECT_EQ(describe(InfoContentBuilders::triggerGroups({"T1", "T2"})), QStringList{"~|16|T1=~;T2=~"});
    EXPECT_EQ(describe(InfoContentBuilders::triggerGroups({})),
              QStringList{"~|0|~=This object does not have triggers"});
}

TEST(InfoContentBuildersTest, TimingRoundsToHundredths)
{
    // Values are rounded to two decimals: 2.346 gives 2.35, 12.999 carries over to 13.00, and zero
    // still prints 0.00.
    const QList<QPair<double, QString>> cases{{0.29, "0.29 seconds"},
                                              {0, "0.00 seconds"},
                                              {0.5, "0.50 seconds"},
                                              {2.346, "2.35 seconds"},
                                              {12.999, "13.00 seconds"}};
    for (const auto &[seconds, text] : cases)
        EXPECT_EQ(InfoContentBuilders::timingText(seconds), text) << seconds;
}
