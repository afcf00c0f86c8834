// A value edited in a text view comes back exactly as typed or pasted.
#include "kit/TypedText.h"

#include <QPlainTextEdit>
#include <gtest/gtest.h>

namespace
{

TEST(TypedTextTest, CharactersATextViewWouldChangeComeBackAsTheyWere)
{
    const QString emoji = QString::fromUtf8("\xF0\x9F\x98\x80");
    const struct {
        const char *what;
        QString text;
    } cases[] = {
        {"a no-break space", QString("100") + QChar(0x00A0) + "kg"},
        {"a line separator", QString("one") + QChar(0x2028) + "two"},
        {"an emoji and a tab", "a\t" + emoji},
        {"lines", "first\nsecond\n"},
        {"nothing", ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        QPlainTextEdit view;
        view.setPlainText(c.text);
        EXPECT_EQ(typedText(*view.document()), c.text);
    }
}

} // namespace
