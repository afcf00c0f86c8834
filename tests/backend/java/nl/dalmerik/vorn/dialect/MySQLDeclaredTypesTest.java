package nl.dalmerik.vorn.dialect;

import java.util.ArrayList;
import java.util.List;

/**
 * Which MariaDB and MySQL column types take the empty text, from the type as the catalog writes it (or as
 * the driver names it where the catalog was not read): character types, SETs and the ENUMs that list ''.
 */
public final class MySQLDeclaredTypesTest {
    public static void main(String[] args) {
        Object[][] cases = {
            {"varchar(10)", true}, {"char(3)", true}, {"tinytext", true}, {"text", true}, {"mediumtext", true},
            {"longtext", true}, {"set('a','b')", true}, {"enum('','calm')", true}, {"enum('calm','')", true},
            {"enum('a','','b')", true}, {"ENUM('','A')", true},
            {"enum('calm','glad')", false}, {"enum('it''s','b')", false}, {"enum('''','x')", false},
            {"enum('a'',''b')", false}, {"enum('x','''')", false}, {"enum(' ','x')", false},
            {"json", false}, {"uuid", false}, {"inet6", false}, {"inet4", false}, {"int(11)", false},
            {"tinyint(1)", false}, {"bit(1)", false}, {"varbinary(16)", false}, {"blob", false},
            {"date", false}, {"time", false}, {"point", false},
            // The driver's names, where the catalog said nothing.
            {"CHAR", true}, {"VARCHAR", true}, {"LONGTEXT", true}, {"JSON", false}, {"INTEGER", false},
        };
        List<String> failures = new ArrayList<>();
        for (Object[] c : cases) {
            boolean holds = MySQLDeclaredTypes.holdsEmptyText((String) c[0]);
            if (holds != (Boolean) c[1])
                failures.add(c[0] + ": " + holds + ", expected " + c[1]);
        }
        for (String failure : failures)
            System.err.println(failure);
        System.out.println(failures.isEmpty() ? "every type read" : failures.size() + " failed");
        System.exit(failures.isEmpty() ? 0 : 1);
    }
}
