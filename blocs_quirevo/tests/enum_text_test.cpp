#include <gtest/gtest.h>

#include "common/enum_text.h"
#include "common/logic_unit.h"
#include "models/client_type.h"
#include "models/joboptions.h"

namespace quirevo {
namespace {

using namespace Qt::StringLiterals;

// Members with gaps and a negative value, in a class as well as in a namespace.
class Gadget {
    Q_GADGET

public:
    enum class Level { low = -1, middle = 5, high = 10 };
    Q_ENUM(Level)
};

TEST(EnumTextTest, NamesTypeAndMember) {
    EXPECT_EQ(enumText(ClientType::safari), u"ClientType.safari"_s);
    EXPECT_EQ(enumText(NupPageOrder::DOWNTHENLEFT), u"NupPageOrder.DOWNTHENLEFT"_s);
}

TEST(EnumTextTest, LeavesOutTheClassOfAnEnumInAClass) {
    EXPECT_EQ(enumText(Gadget::Level::low), u"Level.low"_s);
    EXPECT_EQ(enumText(Gadget::Level::high), u"Level.high"_s);
}

TEST(EnumTextTest, IsEmptyForAValueThatIsNoMember) {
    EXPECT_EQ(enumText(static_cast<Gadget::Level>(6)), QString());
    EXPECT_EQ(enumText(static_cast<NupPageOrder>(4)), QString());
    EXPECT_EQ(enumText(static_cast<ClientType>(-1)), QString());
}

// The log lines find an enumeration's toString() by argument lookup, which must still reach
// namespace quirevo from the namespace that carries the meta-object.
TEST(EnumTextTest, LogLinesStillFindTheTextForm) {
    EXPECT_EQ(detail::textOf(NupPageOrder::LEFTTHENDOWN), u"NupPageOrder.LEFTTHENDOWN"_s);
}

} // namespace
} // namespace quirevo

#include "enum_text_test.moc"
