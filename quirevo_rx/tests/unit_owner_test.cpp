#include <QObject>

#include <gtest/gtest.h>

#include "auth/auth_bloc.h"
#include "eventually.h"
#include "fake_clock.h"
#include "joblist/joblist_bloc.h"
#include "pdf_creation/pdf_creation_bloc.h"
#include "preview/preview_bloc.h"
#include "routing_backend.h"
#include "unit_owner.h"

namespace quirevo {
namespace {

using namespace Qt::StringLiterals;

// The units that start with a login's token talk to the service; the others (the login itself,
// the PDF maker) are not started at a login, nor does their refusal end it.
TEST(UnitOwner, KnowsTheUnitsThatTalkToTheServiceAndStartsAndWatchesThem) {
    test::RoutingBackend backend;
    backend.on(u"GET"_s, u"/jobs"_s, 401);
    test::FakeClock clock;
    UnitOwner owner(backend, clock);
    AuthBloc& auth = owner.make<AuthBloc>();               // the service and the clock
    PreviewBloc& preview = owner.make<PreviewBloc>();      // the same
    JoblistBloc& jobs = owner.make<JoblistBloc>();         // the service
    PdfCreationBloc& pdfs = owner.make<PdfCreationBloc>(); // nothing
    ASSERT_EQ(owner.serviceUnits().size(), 2u);
    EXPECT_EQ(owner.serviceUnits()[0].unit, &preview);
    EXPECT_EQ(owner.serviceUnits()[1].unit, &jobs);
    EXPECT_FALSE(auth.isClosed() || pdfs.isClosed());

    QObject context;
    QList<int> refused;
    owner.serviceUnits()[1].watch(&context, [&](int status) { refused.append(status); });
    owner.serviceUnits()[1].start(u"dG9rZW4="_s);
    ASSERT_TRUE(test::eventually([&] { return !refused.isEmpty() && jobs.isIdle(); }));
    EXPECT_EQ(refused, QList<int>{401});
    EXPECT_EQ(backend.calls(), QStringList{u"GET /jobs"_s});
}

} // namespace
} // namespace quirevo
