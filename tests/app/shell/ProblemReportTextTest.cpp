#include "app/shell/ProblemReportText.h"

#include <gtest/gtest.h>

namespace vm {
namespace {

TEST(ProblemReportText, ALogOfTenMillionCharactersGoesWholeAndALongerOneAsHeadAndTail) {
    const QString whole(10'000'000, QLatin1Char('w'));
    EXPECT_EQ(debugLogForReport(whole), whole);

    const QString head(5'000'000, QLatin1Char('h'));
    const QString tail(5'000'000, QLatin1Char('t'));
    const QString sent = debugLogForReport(head + QLatin1Char('X') + tail);
    const QString note = QStringLiteral(
        "The Debug Log is 10.00 MB - too large to email.\n\nSending head and tail...\n\n");
    EXPECT_EQ(sent, note + head + QStringLiteral("\n\n* * * * * * *\n\n") + tail);
}

TEST(ProblemReportText, SecretsAreRemovedAndOrdinaryLinesKept) {
    const struct {
        const char* line;
        const char* sent;
    } cases[] = {
        {"application register name=velmoraSDR platform=macOS token=v1.RefreshTokenQ7w",
         "application register name=velmoraSDR platform=macOS token=<removed>"},
        {R"(reply:{"id_token":"abc.def","refresh_token": "v1.Q7w","expires_in":86400})",
         R"(reply:{"id_token":"<removed>","refresh_token": "<removed>","expires_in":86400})"},
        {"extractTokensFromURL:[https://login/#access_token=zz9&id_token=yy8&state=s1]",
         "extractTokensFromURL:[https://login/"
         "#access_token=<removed>&id_token=<removed>&state=s1]"},
        {"VitaManager:registerRemoteUDP:command:[client udp_register handle=0x1A2B3C4D]",
         "VitaManager:registerRemoteUDP:command:[client udp_register handle=<removed>]"},
        {"Authorization: Bearer eyJhbGci.eyJzdWIi.c2ln", "Authorization: <removed> <removed>"},
        {"claims eyJhbGciOiJSUzI1NiJ9.eyJlbWFpbCI6Im9wIn0.c2ln end", "claims <removed> end"},
        {"Password = hunter2", "Password = <removed>"},
        {"parseSliceToken:slice number out of range:[slice 9]",
         "parseSliceToken:slice number out of range:[slice 9]"},
        {"handleURLEvent:url:[kbrx://tune?freq=14.074&mode=USB]",
         "handleURLEvent:url:[kbrx://tune?freq=14.074&mode=USB]"},
        {"AuthWebController:extractTokensFromURL: id_token missing:[x]",
         "AuthWebController:extractTokensFromURL: id_token missing:[x]"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(withoutSecrets(QString::fromUtf8(c.line)).toStdString(), c.sent) << c.line;
    }
}

}  // namespace
}  // namespace vm
