#pragma once

// A script like the help tables MariaDB ships (fill_help_tables.sql): a few statements, then thousands of
// INSERTs whose string literals run to kilobytes, full of backslash escapes (\n, \', \\, \"), doubled
// quotes and double-quoted words, with some text beyond ASCII.
#include <QString>
#include <QStringList>

namespace HelpTablesScript
{

// A script of about `utf16Units` UTF-16 code units.
inline QString script(qint64 utf16Units)
{
    static const QStringList paragraphs = {
        QStringLiteral(
            "Syntax\\n------\\n\\nSELECT\\n    [ALL | DISTINCT | DISTINCTROW]\\n    select_expr [, "
            "select_expr ...]\\n    [ FROM table_references\\n      [WHERE where_condition]\\n"),
        QStringLiteral("Description\\n-----------\\n\\nReturns the string that results from concatenating "
                       "the arguments. May have one or more arguments. If all arguments are non-binary "
                       "strings, the result is a non-binary string.\\n"),
        QStringLiteral(
            "Examples\\n--------\\n\\nSELECT CONCAT(\\'Ma\\', \\'ria\\', \\'DB\\');\\n+--------+\\n| "
            "CONCAT(\\'Ma\\', \\'ria\\', \\'DB\\') |\\n+--------+\\n| MariaDB |\\n+--------+\\n"),
        QStringLiteral("The escape sequence \\\\n stands for a newline, \\\\t for a tab and \\\\\\\\ for "
                       "a backslash; a quote is written \\\\\\' or doubled as \\'\\' inside a string.\\n"),
        QStringLiteral("It''s the server''s own \"sql_mode\" that decides; with \"ANSI_QUOTES\" a "
                       "\\\"double quote\\\" names an identifier instead…\\n"),
        QStringLiteral("Path names such as C:\\\\Program Files\\\\MariaDB\\\\data\\\\ keep their "
                       "backslashes doubled. Größe, naïve, 東京, Ελληνικά: text beyond ASCII.\\n"),
        QStringLiteral("URL: https://mariadb.com/kb/en/string-functions/\\n\\n"),
    };
    QString text;
    text.reserve(utf16Units + 8192);
    text += QStringLiteral("-- Copyright (c) 2003, 2008-2024 the authors of this help text\n"
                           "-- Generated help tables; do not edit by hand.\n\n"
                           "set names 'utf8mb4';\nset sql_log_bin=0;\nuse mysql;\n\n"
                           "delete from help_topic;\ndelete from help_category;\ndelete from help_keyword;\n"
                           "delete from help_relation;\n\n"
                           "lock tables help_topic write, help_category write, help_keyword write, "
                           "help_relation write;\n");
    for (int category = 1; category <= 50; ++category)
        text += QStringLiteral("insert into help_category (help_category_id,name,parent_category_id,url) "
                               "values (%1,'Category %1',0,'');\n")
                    .arg(category);
    for (int topic = 0; text.size() < utf16Units; ++topic) {
        QString description;
        for (int k = 0; k < 4 + topic % 9; ++k)
            description += paragraphs.at((topic + k * 3) % paragraphs.size());
        text += QStringLiteral("insert into help_topic (help_topic_id,help_category_id,name,description,"
                               "example,url) values (%1,%2,'TOPIC %1','%3','SELECT \\'x\\\\y\\', "
                               "\"it\"\"s\";','https://mariadb.com/kb/en/topic-%1/');\n")
                    .arg(topic)
                    .arg(1 + topic % 50)
                    .arg(description);
        text += QStringLiteral("insert into help_keyword (help_keyword_id,name) values (%1,'KEYWORD %1');\n"
                               "insert into help_relation (help_topic_id,help_keyword_id) values (%1,%1);\n")
                    .arg(topic);
    }
    text += QStringLiteral("unlock tables;\n");
    return text;
}

} // namespace HelpTablesScript
