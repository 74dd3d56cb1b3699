#include <gtest/gtest.h>

#include "blocs/host_check_bloc.h"
#include "case_name.h"
#include "fake_backend.h"
#include "state_recorder.h"

namespace quirevo {
namespace {

using namespace Qt::StringLiterals;

struct CheckCase {
    const char* name;
    std::optional<int> status; // none: the host does not answer
};

class HostCheck : public testing::TestWithParam<CheckCase> {};

TEST_P(HostCheck, AsksTheRootOnAConnectionOfItsOwnAndTellsWhatCame) {
    test::FakeBackend backend;
    if (GetParam().status) {
        backend.reply(*GetParam().status);
    } else {
        backend.failWith(u"Connection refused"_s);
    }
    auto unit = makeUnit<HostCheckBloc>(backend);
    test::StateRecorder<HostCheckBloc> seen(*unit);
    unit->onCheck();
    ASSERT_TRUE(seen.waitFor(2));
    ASSERT_EQ(seen.states.size(), 2u);
    EXPECT_TRUE(seen.states[0]->isChecking);
    const HostCheckState& found = *seen.states[1];
    EXPECT_FALSE(found.isChecking);
    EXPECT_EQ(found.isAnswered, GetParam().status.has_value());
    EXPECT_EQ(found.isSilent, !GetParam().status.has_value());
    EXPECT_EQ(found.status, GetParam().status.value_or(0));

    ASSERT_EQ(backend.sent().size(), 1);
    const test::FakeBackend::Sent& sent = backend.sent().first();
    EXPECT_EQ(sent.request.method(), u"GET"_s);
    EXPECT_EQ(sent.request.path(), u"/"_s);
    EXPECT_EQ(sent.mode, ConnectionMode::OneOff);
    EXPECT_FALSE(sent.request.header(u"X-Api-Key"_s)) << "the root needs no login";
}

INSTANTIATE_TEST_SUITE_P(Answers, HostCheck,
                         testing::Values(CheckCase{"Ok", 200}, CheckCase{"NotFound", 404},
                                         CheckCase{"ServerError", 503}, CheckCase{"NoAnswer", std::nullopt}),
                         test::CaseName());

TEST(HostCheckBloc, ACheckAgainAsksAgain) {
    test::FakeBackend backend;
    backend.failWith(u"Host unreachable"_s);
    backend.reply(204);
    auto unit = makeUnit<HostCheckBloc>(backend);
    test::StateRecorder<HostCheckBloc> seen(*unit);
    unit->onCheck();
    unit->onCheck();
    ASSERT_TRUE(seen.waitFor(4));
    ASSERT_EQ(seen.states.size(), 4u);
    EXPECT_TRUE(seen.states[1]->isSilent);
    EXPECT_TRUE(seen.states[2]->isChecking) << "the answer before does not stand for the new one";
    EXPECT_TRUE(seen.states[3]->isAnswered);
    EXPECT_EQ(seen.states[3]->status, 204);
}

} // namespace
} // namespace quirevo
