import java.io.IOException;
import java.lang.reflect.Method;
import java.lang.reflect.Modifier;
import java.net.URL;
import java.net.URLClassLoader;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.ArrayList;
import java.util.HashSet;
import java.util.List;
import java.util.Map;
import java.util.Set;
import java.util.TreeMap;
import java.util.regex.Matcher;
import java.util.regex.Pattern;
import java.util.stream.Stream;

/**
 * The typed clients name Java methods by selector strings ("name" and a colon per parameter), which the
 * compiler cannot check. Fails when a selector a client names is no public method of the backend classes
 * that client talks to, by name and number of parameters: a renamed or re-parametered Java method.
 *
 * A selector is the first argument after the target of JavaCall::send/sendStatic/object, or the first
 * argument of a client's own helper whose first parameter is named "selector" (ask("isConnected")); as a
 * literal, plain or in s(), QStringLiteral(), QString::fromLatin1() or QLatin1String().
 * Usage: java ClientSelectorCheck.java path/to/vorn-backend.jar path/to/src/client
 */
public class ClientSelectorCheck {
    /**
     * The backend classes each client file talks to, by the client's name (a file whose name starts with
     * it, such as VornBrowserClientFilters.cpp, is that client's too): its own backend object and the
     * objects it reaches through it (the root's outcome of the last action, its connection's metadata).
     */
    static final Map<String, List<String>> CLASSES = new TreeMap<>(Map.ofEntries(
        Map.entry("DriverPreparationClient", List.of("session.DriverPreparation")),
        Map.entry("SqlConnectionClient", List.of("VornSqlConnection")),
        Map.entry("VornActivityClient", List.of("VornActivityController")),
        Map.entry("VornAnalyserClient", List.of("VornAnalyser")),
        Map.entry("VornAssistantClient", List.of("VornAssistant", "VornRoot")),
        Map.entry("VornBrowserClient", List.of("VornBrowser", "VornRoot")),
        Map.entry("VornElementActionsClient", List.of("VornBrowser", "VornRoot")),
        Map.entry("VornExportCursorClient",
                  List.of("VornExportCursor", "VornRoot", "VornSqlConnection", "VornResultset")),
        Map.entry("VornImporterClient", List.of("VornImporter")),
        Map.entry("VornInfoClient", List.of("VornInfo")),
        Map.entry("VornProcedureClient", List.of("VornProcedure")),
        Map.entry("VornRecyclebinClient", List.of("VornRecyclebin")),
        Map.entry("VornResultsetMetaData", List.of("VornResultsetMetaData")),
        Map.entry("VornResultset", List.of("VornResultset", "VornRoot")),
        Map.entry("VornResultsetConditions", List.of("VornResultset", "browse.ConditionTexts")),
        Map.entry("VornRootClient",
                  List.of("VornRoot", "session.VornConnectionMetaData", "VornResultset", "sql.ReservedWords")),
        Map.entry("VornSort", List.of("VornSort"))));

    static final String LITERAL =
        "(?:s|QStringLiteral|QString::fromLatin1|QLatin1String)?\\(?\\s*\"([A-Za-z_][A-Za-z_0-9]*:*)\"";
    static final Pattern JAVA_CALL = Pattern.compile(
        "JavaCall::(?:send|sendStatic|object)\\(\\s*(?:[^,()]|\\((?:[^()]|\\([^()]*\\))*\\))+,\\s*" + LITERAL);
    static final Pattern HELPER = Pattern.compile(
        "\\b(\\w+)\\s*\\(\\s*const\\s+(?:char\\s*\\*|QString\\s*&)\\s*selector\\b");
    /** A helper that only turns a text into a QString: what it gets is a selector only in a call. */
    static final Set<String> NOT_CALLS = Set.of("s");

    public static void main(String[] args) throws Exception {
        Path jar = Path.of(args[0]);
        Path clients = Path.of(args[1]);
        List<String> problems = new ArrayList<>();
        int checked = 0;
        try (URLClassLoader loader = new URLClassLoader(new URL[] {jar.toUri().toURL()});
             Stream<Path> listing = Files.list(clients)) {
            for (Path file : listing.sorted().toList()) {
                String name = file.getFileName().toString();
                if (!name.endsWith(".cpp") || name.equals("JavaCall.cpp"))
                    continue;
                List<String> selectors = selectorsIn(file, clients);
                if (selectors.isEmpty())
                    continue;
                List<String> classes = classesOf(name);
                if (classes == null) {
                    problems.add(name + ": names selectors but no backend class (add it to CLASSES)");
                    continue;
                }
                Set<String> methods = new HashSet<>();
                for (String type : classes)
                    for (Method method : Class.forName("nl.dalmerik.vorn." + type, false, loader).getMethods())
                        if (Modifier.isPublic(method.getModifiers()))
                            methods.add(method.getName() + "/" + method.getParameterCount());
                for (String selector : selectors) {
                    checked++;
                    String method = selector.replace(":", "");
                    if (!methods.contains(method + "/" + (selector.length() - method.length())))
                        problems.add(name + ": \"" + selector + "\" is no public method of " + classes);
                }
            }
        }
        if (checked == 0 || !problems.isEmpty()) {
            System.err.println(checked == 0 ? "No selectors found in " + clients
                                            : "Selectors that name no Java method:\n  " + String.join("\n  ", problems));
            System.exit(1);
        }
        System.out.println(checked + " selectors of the clients name public methods of the backend");
    }

    /** The client whose name is the longest start of the file's name. */
    static List<String> classesOf(String file) {
        String best = null;
        for (String client : CLASSES.keySet())
            if (file.startsWith(client) && (best == null || client.length() > best.length()))
                best = client;
        return best == null ? null : CLASSES.get(best);
    }

    static List<String> selectorsIn(Path file, Path clients) throws IOException {
        String code = withoutComments(Files.readString(file));
        Set<String> helpers = new HashSet<>();
        String stem = file.getFileName().toString().replaceAll("\\.cpp$", "");
        for (Path header : List.of(clients.resolve(stem + ".h"), clients.resolve(client(stem) + ".h")))
            if (Files.exists(header))
                collectHelpers(withoutComments(Files.readString(header)), helpers);
        collectHelpers(code, helpers);
        List<String> selectors = new ArrayList<>();
        Matcher call = JAVA_CALL.matcher(code);
        while (call.find())
            selectors.add(call.group(1));
        if (!helpers.isEmpty()) {
            Matcher helped = Pattern.compile("\\b(?<!::)(?:" + String.join("|", helpers) + ")\\(\\s*" + LITERAL)
                                 .matcher(code);
            while (helped.find())
                selectors.add(helped.group(1));
        }
        return selectors;
    }

    static String client(String stem) {
        for (String client : CLASSES.keySet())
            if (stem.startsWith(client))
                return client;
        return stem;
    }

    static void collectHelpers(String code, Set<String> helpers) {
        Matcher helper = HELPER.matcher(code);
        while (helper.find())
            if (!NOT_CALLS.contains(helper.group(1)))
                helpers.add(helper.group(1));
    }

    /** Comments become blanks; strings stay whole, so that a "//" in one starts no comment. */
    static String withoutComments(String code) {
        Matcher parts = Pattern.compile("(\"(?:[^\"\\\\\\n]|\\\\.)*\"|'(?:[^'\\\\\\n]|\\\\.)*')|/\\*(?s:.*?)\\*/|//[^\\n]*")
                            .matcher(code);
        StringBuilder out = new StringBuilder();
        while (parts.find())
            parts.appendReplacement(out, Matcher.quoteReplacement(parts.group(1) != null ? parts.group(1) : " "));
        parts.appendTail(out);
        return out.toString();
    }
}
