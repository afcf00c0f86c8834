package nl.dalmerik.vorn.moment;

import java.util.ArrayList;
import java.util.List;

/**
 * A date pattern of numbers and literals only (as the usual ones are), written from a date and time as
 * MomentFields read it: the text DatePattern writes from java.time, without a java.time object or a call per
 * piece. While the process is young its code is interpreted, and every call and every character appended to
 * a builder counts: the text is made in an array of characters. Immutable.
 */
final class FieldPattern {
    /** The letters whose numbers a MomentFields value has (a month by its number only). */
    private static final String LETTERS = "yMLdHkKhmsS";

    // Piece by piece: a letter and its count, or (letter 0) the literal text.
    private final char[] letters;
    private final int[] counts;
    private final char[][] literals;
    // The most characters the pattern writes for a year of 1 to 9999.
    private final int longest;
    // The fixed-width form of the pattern (see FixedWidth); null when it has no such form.
    private final FixedWidth fixed;

    private FieldPattern(char[] letters, int[] counts, char[][] literals, int longest) {
        this.letters = letters;
        this.counts = counts;
        this.literals = literals;
        this.longest = longest;
        this.fixed = FixedWidth.of(letters, counts, literals);
    }

    /**
     * The pattern of the pieces (each a run of one letter, or a quote and the literal text); null when a
     * piece is no number of a date and time.
     */
    static FieldPattern of(List<String> pieces) {
        int size = pieces.size();
        char[] letters = new char[size];
        int[] counts = new int[size];
        char[][] literals = new char[size][];
        int longest = 0;
        for (int i = 0; i < size; i++) {
            String piece = pieces.get(i);
            char letter = piece.charAt(0);
            if (letter == '\'') {
                literals[i] = piece.substring(1).toCharArray();
                longest += literals[i].length;
                continue;
            }
            if (LETTERS.indexOf(letter) < 0 || (letter == 'M' || letter == 'L') && piece.length() >= 3)
                return null;
            letters[i] = letter;
            counts[i] = piece.length();
            longest += Math.max(counts[i], letter == 'S' ? 9 : letter == 'y' ? 4 : 2);
        }
        return new FieldPattern(letters, counts, literals, longest);
    }

    /**
     * The pieces for the native side, which writes the database's text of dates and times itself (the
     * native MomentPatterns, whose write is this class's general one): per piece its letter and count, or a
     * quote, the literal's length and the literal; counts and lengths a character each.
     */
    String code() {
        StringBuilder code = new StringBuilder();
        for (int i = 0; i < letters.length; i++) {
            if (literals[i] != null)
                code.append('\'').append((char) literals[i].length).append(literals[i]);
            else
                code.append(letters[i]).append((char) counts[i]);
        }
        return code.toString();
    }

    /** The date and time as DatePattern writes it (for a year of 1 to 9999, or a time of day). */
    String write(MomentFields value) {
        if (fixed != null)
            return fixed.write(value);
        char[] out = new char[longest];
        int at = 0;
        for (int i = 0; i < letters.length; i++) {
            int count = counts[i];
            switch (letters[i]) {
            case 'y':
                at = count == 2 ? padded(out, at, value.year % 100, 2) : padded(out, at, value.year, count);
                break;
            case 'M':
            case 'L':
                at = padded(out, at, value.month, count);
                break;
            case 'd':
                at = padded(out, at, value.day, count);
                break;
            case 'H':
                at = padded(out, at, value.hour, count);
                break;
            case 'k':
                at = padded(out, at, value.hour == 0 ? 24 : value.hour, count);
                break;
            case 'K':
                at = padded(out, at, value.hour % 12, count);
                break;
            case 'h':
                at = padded(out, at, value.hour % 12 == 0 ? 12 : value.hour % 12, count);
                break;
            case 'm':
                at = padded(out, at, value.minute, count);
                break;
            case 's':
                at = padded(out, at, value.second, count);
                break;
            case 'S':
                at = fraction(out, at, value.nano, Math.min(count, 9));
                break;
            default:
                char[] literal = literals[i];
                for (char c : literal)
                    out[at++] = c;
            }
        }
        return new String(out, 0, at);
    }

    /** The digits after the decimal point: every significant digit, at least width of them. */
    private static int fraction(char[] out, int at, int nanos, int width) {
        int digits = 9;
        while (digits > width && nanos % 10 == 0) {
            nanos /= 10;
            digits--;
        }
        return padded(out, at, nanos, digits);
    }

    /** The number (not negative) with at least width digits, zero-padded; the position after it. */
    private static int padded(char[] out, int at, int number, int width) {
        int digits = 1;
        for (int rest = number / 10; rest > 0; rest /= 10)
            digits++;
        int end = at + Math.max(digits, width);
        for (int i = end - 1; i >= at; i--) {
            out[i] = (char) ('0' + number % 10);
            number /= 10;
        }
        return end;
    }

    /**
     * The usual patterns (yyyy or yy, MM, dd, HH, mm, ss, literals, and at most one run of S) in a form that
     * writes each number at a place known beforehand: the literals stand in a template copied in one go, and
     * each number takes two or four digits in place, so that a date costs a copy and a few divisions instead
     * of a call and a loop per piece. Only the fraction varies in length: what follows it is written after
     * the fraction's digits. Immutable.
     */
    private static final class FixedWidth {
        // Field codes of the slots.
        private static final byte YEAR = 0;
        private static final byte YEAR_OF_CENTURY = 1;
        private static final byte MONTH = 2;
        private static final byte DAY = 3;
        private static final byte HOUR = 4;
        private static final byte MINUTE = 5;
        private static final byte SECOND = 6;

        // The text before the fraction (or all of it) and after it, with the slots' places left blank.
        private final char[] head;
        private final char[] tail;
        // Per slot: its field and where its digits go (in head, or in tail for those after the fraction).
        private final byte[] headFields;
        private final int[] headPlaces;
        private final byte[] tailFields;
        private final int[] tailPlaces;
        // The fraction's least number of digits; 0 when the pattern has none.
        private final int fractionWidth;

        private FixedWidth(StringBuilder head, StringBuilder tail, List<Integer> headSlots, List<Integer> tailSlots,
                           int fractionWidth) {
            this.head = head.toString().toCharArray();
            this.tail = tail.toString().toCharArray();
            this.headFields = new byte[headSlots.size()];
            this.headPlaces = new int[headSlots.size()];
            for (int i = 0; i < headFields.length; i++) {
                headFields[i] = (byte) (headSlots.get(i) & 0xFF);
                headPlaces[i] = headSlots.get(i) >> 8;
            }
            this.tailFields = new byte[tailSlots.size()];
            this.tailPlaces = new int[tailSlots.size()];
            for (int i = 0; i < tailFields.length; i++) {
                tailFields[i] = (byte) (tailSlots.get(i) & 0xFF);
                tailPlaces[i] = tailSlots.get(i) >> 8;
            }
            this.fractionWidth = fractionWidth;
        }

        /** The fixed-width form of the pieces; null when one has no fixed width or S runs more than once. */
        static FixedWidth of(char[] letters, int[] counts, char[][] literals) {
            StringBuilder head = new StringBuilder();
            StringBuilder tail = new StringBuilder();
            List<Integer> headSlots = new ArrayList<>();
            List<Integer> tailSlots = new ArrayList<>();
            int fractionWidth = 0;
            for (int i = 0; i < letters.length; i++) {
                StringBuilder text = fractionWidth == 0 ? head : tail;
                List<Integer> slots = fractionWidth == 0 ? headSlots : tailSlots;
                if (literals[i] != null) {
                    text.append(literals[i]);
                    continue;
                }
                char letter = letters[i];
                int count = counts[i];
                if (letter == 'S') {
                    if (fractionWidth > 0)
                        return null;
                    fractionWidth = Math.min(count, 9);
                    continue;
                }
                int field = fieldOf(letter, count);
                if (field < 0)
                    return null;
                slots.add(text.length() << 8 | field);
                text.append(field == YEAR ? "0000" : "00");
            }
            return new FixedWidth(head, tail, headSlots, tailSlots, fractionWidth);
        }

        /** The field a run of the letter writes in a fixed width; -1 when it has no fixed width. */
        private static int fieldOf(char letter, int count) {
            if (letter == 'y')
                return count == 4 ? YEAR : count == 2 ? YEAR_OF_CENTURY : -1;
            if (count != 2)
                return -1;
            switch (letter) {
            case 'M':
            case 'L':
                return MONTH;
            case 'd':
                return DAY;
            case 'H':
                return HOUR;
            case 'm':
                return MINUTE;
            case 's':
                return SECOND;
            default:
                return -1;
            }
        }

        String write(MomentFields value) {
            int headLength = head.length;
            char[] out = new char[headLength + (fractionWidth == 0 ? 0 : 9) + tail.length];
            System.arraycopy(head, 0, out, 0, headLength);
            fill(out, 0, headFields, headPlaces, value);
            if (fractionWidth == 0)
                return new String(out);
            int at = headLength;
            int nanos = value.nano;
            if (nanos == 0) {
                for (int end = at + fractionWidth; at < end; at++)
                    out[at] = '0';
            } else {
                // Every significant digit, and zeros up to the width.
                int digits = 9;
                while (digits > fractionWidth && nanos % 10 == 0) {
                    nanos /= 10;
                    digits--;
                }
                at += digits;
                for (int i = at - 1; i >= headLength; i--) {
                    out[i] = (char) ('0' + nanos % 10);
                    nanos /= 10;
                }
            }
            if (tail.length > 0) {
                System.arraycopy(tail, 0, out, at, tail.length);
                fill(out, at, tailFields, tailPlaces, value);
            }
            return new String(out, 0, at + tail.length);
        }

        /** Writes the slots' numbers at their places after the offset. */
        private static void fill(char[] out, int offset, byte[] fields, int[] places, MomentFields value) {
            for (int i = 0; i < fields.length; i++) {
                int at = offset + places[i];
                int number;
                switch (fields[i]) {
                case YEAR:
                    number = value.year;
                    out[at++] = (char) ('0' + number / 1000);
                    out[at++] = (char) ('0' + number / 100 % 10);
                    number %= 100;
                    break;
                case YEAR_OF_CENTURY:
                    number = value.year % 100;
                    break;
                case MONTH:
                    number = value.month;
                    break;
                case DAY:
                    number = value.day;
                    break;
                case HOUR:
                    number = value.hour;
                    break;
                case MINUTE:
                    number = value.minute;
                    break;
                default:
                    number = value.second;
                }
                out[at] = (char) ('0' + number / 10);
                out[at + 1] = (char) ('0' + number % 10);
            }
        }
    }
}
