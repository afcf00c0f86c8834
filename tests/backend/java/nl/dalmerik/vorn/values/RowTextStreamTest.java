package nl.dalmerik.vorn.values;

import java.io.ByteArrayOutputStream;
import java.nio.charset.StandardCharsets;
import java.util.ArrayList;
import java.util.Arrays;
import java.util.List;
import java.util.Random;

/**
 * The text a bulk load reads is the rows' text in UTF-8, byte for byte as String.getBytes writes it: every
 * width of character, pairs and halves of pairs, characters across the pieces' edges, batches of one row
 * or thousands, and batches written into the pieces earlier batches gave back. Built without a server.
 */
public final class RowTextStreamTest {
    private static final List<String> failures = new ArrayList<>();

    private static final String[] VALUES = {
        "", "plain", "007", "\u00fcn\u00ef", "\u65e5\u672c", "\ud83d\ude00", "x\ud83dy", "\ude00", "end\ud83d",
        "two\r\nlines", "\u007f\u0080\u07ff\u0800\uffff", "say \"hi\""};

    public static void main(String[] args) {
        Random random = new Random(76);
        RowTextStream.Pieces pieces = new RowTextStream.Pieces();
        for (int rows : new int[] {0, 1, 7, 3000, 20000, 3000}) {
            List<CharSequence[]> batch = new ArrayList<>();
            for (int row = 0; row < rows; row++) {
                CharSequence[] values = new CharSequence[3];
                for (int column = 0; column < values.length; column++) {
                    String value = VALUES[random.nextInt(VALUES.length)];
                    // Now and then a long value, so that rows cross the pieces' edges anywhere.
                    values[column] = random.nextInt(50) == 0 ? value.repeat(1 + random.nextInt(5000)) : value;
                }
                batch.add(values);
            }
            StringBuilder expected = new StringBuilder();
            StringBuilder line = new StringBuilder();
            for (CharSequence[] row : batch) {
                line.setLength(0);
                append(row, line);
                expected.append(line);
            }
            byte[] read = readAll(new RowTextStream(batch, RowTextStreamTest::append, pieces), random);
            if (!Arrays.equals(read, expected.toString().getBytes(StandardCharsets.UTF_8)))
                failures.add(rows + " rows: the bytes differ from String.getBytes");
        }
        for (String failure : failures)
            System.err.println(failure);
        System.out.println(failures.isEmpty() ? "row texts as expected" : failures.size() + " failed");
        System.exit(failures.isEmpty() ? 0 : 1);
    }

    private static void append(CharSequence[] row, StringBuilder line) {
        for (int i = 0; i < row.length; i++)
            line.append(i > 0 ? "," : "").append(row[i]);
        line.append('\n');
    }

    /** Read as drivers read: in blocks of any size, now and then a single byte. */
    private static byte[] readAll(RowTextStream stream, Random random) {
        ByteArrayOutputStream out = new ByteArrayOutputStream();
        byte[] block = new byte[70000];
        while (true) {
            if (random.nextInt(10) == 0) {
                int b = stream.read();
                if (b < 0)
                    break;
                out.write(b);
                continue;
            }
            int count = stream.read(block, 0, 1 + random.nextInt(block.length - 1));
            if (count < 0)
                break;
            out.write(block, 0, count);
        }
        return out.toByteArray();
    }
}
