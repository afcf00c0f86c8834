package nl.dalmerik.vorn;

import java.util.ArrayList;
import java.util.List;
import nl.dalmerik.vorn.session.TransactionControl;
import nl.dalmerik.vorn.sql.StatementText;

/**
 * What the session reads from the words of a user's statement, built without a server: which statements
 * act on the transaction itself (no savepoint may surround them), which begin one the user keeps open,
 * which may change the list of schemas, and which may run again without changing anything.
 */
public final class SessionStatementsTest {
    private static final List<String> failures = new ArrayList<>();

    public static void main(String[] args) {
        transactionControl();
        schemaListChanges();
        readOnlyStatements();
        statementTypes();
        sequenceValues();
        for (String failure : failures)
            System.err.println(failure);
        System.out.println(failures.isEmpty() ? "session statements as expected" : failures.size() + " failed");
        System.exit(failures.isEmpty() ? 0 : 1);
    }

    /** Statement, acts on the transaction, opens one the user keeps. */
    private static void transactionControl() {
        Object[][] cases = {
            {"BEGIN", true, true},
            {"start transaction read only", true, true},
            {"SAVEPOINT before_update", true, true},
            {"RELEASE SAVEPOINT before_update", true, false},
            {"rollback to savepoint before_update", true, false},
            {"ROLLBACK", true, false},
            {"COMMIT", true, false},
            {"END", true, false},
            {"ABORT", true, false},
            {"SET TRANSACTION ISOLATION LEVEL SERIALIZABLE", true, false},
            {"PREPARE TRANSACTION 'x'", true, false},
            {"PREPARE plan AS SELECT 1", false, false},
            {"SET search_path TO shop", false, false},
            {"-- a comment first\nUPDATE t SET a = 1", false, false},
            {"SELECT 'BEGIN'", false, false},
        };
        for (Object[] c : cases) {
            String sql = (String) c[0];
            String type = StatementText.type(sql);
            expect(sql + ": acts on the transaction", TransactionControl.controls(type, sql), (Boolean) c[1]);
            expect(sql + ": opens one", TransactionControl.opens(type), (Boolean) c[2]);
        }
    }

    private static void schemaListChanges() {
        Object[][] cases = {
            {"CREATE SCHEMA shop", true},
            {"create schema if not exists shop", true},
            {"DROP SCHEMA shop CASCADE", true},
            {"ALTER SCHEMA shop RENAME TO store", true},
            {"CREATE DATABASE sales", true},
            {"DROP DATABASE IF EXISTS sales", true},
            {"ATTACH 'other.db' AS other", true},
            {"DETACH other", true},
            {"COMMIT", true},
            {"ROLLBACK", true},
            {"ROLLBACK TO SAVEPOINT s", false},
            {"CREATE TABLE schema_notes (id INTEGER)", false},
            {"CREATE TABLE shop.t (id INTEGER)", false},
            {"SELECT * FROM information_schema.schemata", false},
        };
        for (Object[] c : cases) {
            String sql = (String) c[0];
            expect(sql, StatementText.mayChangeSchemas(StatementText.type(sql), sql), (Boolean) c[1]);
        }
    }

    /** Statement, whether running it again changes nothing (a result read again, an export). */
    private static void readOnlyStatements() {
        Object[][] cases = {
            {"SELECT * FROM t", true},
            {"WITH w AS (SELECT id FROM t) SELECT id FROM w", true},
            {"WITH w(id, note) AS (SELECT 1, 'INSERT') SELECT * FROM w", true},
            {"WITH w AS (SELECT (SELECT 1) AS n, 'x (DELETE' AS y) SELECT * FROM w", true},
            {"WITH ins AS (INSERT INTO t VALUES (1) RETURNING id) SELECT id FROM ins", false},
            {"with w as (select 1), d as ( -- gone\n delete from t returning *) select * from d", false},
            {"WITH RECURSIVE u AS (UPDATE t SET a = 1 RETURNING a) TABLE u", false},
            {"WITH m(n) AS (MERGE INTO t USING s ON t.id = s.id WHEN MATCHED THEN DELETE RETURNING 1) "
                 + "SELECT n FROM m", false},
            {"WITH d AS (DELETE FROM t) DELETE FROM u", false},
            {"EXPLAIN WITH ins AS (INSERT INTO t VALUES (1) RETURNING id) SELECT id FROM ins", true},
            {"EXPLAIN ANALYZE SELECT 1", false},
            {"EXPLAIN (ANALYZE, BUFFERS) INSERT INTO t VALUES (1)", false},
            {"explain ( format json, analyse ) DELETE FROM t", false},
            {"EXPLAIN (FORMAT JSON) SELECT 1", true},
            {"EXPLAIN SELECT (SELECT 1)", true},
            // Brackets inside strings, quoted names, comments and dollar quotes count no depth.
            {"WITH w AS (SELECT ')' AS p), d AS (DELETE FROM t) SELECT 1", false},
            {"WITH \"a)\" AS (SELECT 1), d AS (UPDATE t SET a = 1) SELECT 1", false},
            {"WITH w AS (SELECT $$)$$ AS p), d AS (INSERT INTO t VALUES (1)) SELECT 1", false},
            {"WITH w AS (SELECT 1 /* ) */), d AS (-- (\nDELETE FROM t) SELECT 1", false},
            {"WITH w AS (SELECT '(' AS p) SELECT * FROM w WHERE p IN (SELECT 'DELETE')", true},
            // Only the first word of a bracket of the WITH itself changes data.
            {"WITH w AS (SELECT x FROM t WHERE y IN (SELECT 1)), d AS (DELETE FROM u) SELECT 1", false},
            {"WITH w AS (SELECT delete_count FROM t) SELECT * FROM w", true},
            {"WITH w AS (SELECT (INSERT('abc', 1, 1, 'x')) AS s) SELECT * FROM w", true},
            {"WITH w AS (SELECT 1 AS \"(insert\") SELECT * FROM w", true},
            {"WITH w(\"a\", insert) AS (SELECT 1, 2) SELECT insert FROM w", true},
            {"WITH w AS (SELECT x FROM (SELECT 1 AS x) s) SELECT x FROM w", true},
            // A word longer in upper case ("ß" is "SS") ends where its letters end.
            {"WITH w(straße) AS (DELETE FROM t RETURNING 1) SELECT * FROM w", false},
        };
        for (Object[] c : cases) {
            String sql = (String) c[0];
            expect(sql + ": reads only", StatementText.isReadOnly(StatementText.type(sql), sql), (Boolean) c[1]);
        }
    }

    /** Statement, its type: the verb outside every bracket, after a WITH's common table expressions. */
    private static void statementTypes() {
        String[][] cases = {
            {"(SELECT 1) UNION (SELECT 2)", "SELECT"},
            {"WITH d AS (DELETE FROM t RETURNING *) SELECT * FROM d", "SELECT"},
            {"WITH w AS (SELECT ')' AS p) DELETE FROM t", "DELETE"},
            {"WITH \"(\" AS (SELECT 1) UPDATE t SET a = 1", "UPDATE"},
            {"WITH `a(` AS (SELECT 1) INSERT INTO t SELECT * FROM `a(`", "INSERT"},
            {"WITH w AS (SELECT $x$ ( $x$ AS p) SELECT * FROM w", "SELECT"},
            {"WITH w AS (SELECT 1) -- DELETE\nSELECT * FROM w", "SELECT"},
            {"WITH w AS (SELECT (SELECT (1))) /* ( */ TABLE w", "TABLE"},
            {"WITH \"insert\" AS (SELECT 1) SELECT * FROM \"insert\"", "SELECT"},
            {"WITH w AS (SELECT 1)", "WITH"},
        };
        for (String[] c : cases) {
            String type = StatementText.type(c[0]);
            if (!type.equals(c[1]))
                failures.add(c[0] + ": type expected " + c[1] + ", got " + type);
        }
    }

    /** Statement, whether it takes or sets a sequence's value: its words, not its quotes or comments. */
    private static void sequenceValues() {
        Object[][] cases = {
            {"SELECT NEXTVAL(s)", true},
            {"select nextval (s), 1", true},
            {"SELECT NEXT VALUE FOR s", true},
            {"SELECT next\n value /* x */ for s", true},
            {"SELECT SETVAL(s, 5)", true},
            {"SELECT * FROM t WHERE id IN (SELECT NEXTVAL(s))", true},
            {"SELECT 'nextval(s)' AS hint", false},
            {"SELECT 1 -- NEXT VALUE FOR s", false},
            {"SELECT `nextval(` FROM t", false},
            {"SELECT next_value, value_for FROM t", false},
            {"SELECT NEXT, VALUE FROM t FOR UPDATE", false},
        };
        for (Object[] c : cases) {
            String sql = (String) c[0];
            expect(sql + ": takes a sequence value", StatementText.takesSequenceValue(sql), (Boolean) c[1]);
        }
    }

    private static void expect(String what, boolean actual, boolean expected) {
        if (actual != expected)
            failures.add(what + ": expected " + expected + ", got " + actual);
    }
}
