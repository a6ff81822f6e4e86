// The DoroLink user's picture comes from whatever address the token names: it is fetched over
// HTTPS only, within a time-out and a size cap, and only the latest request shows, against the
// identity provider's HTTPS stand-in.
#include "app/shell/IdentityPicture.h"

#include "support/LogCapture.h"
#include "support/QtEvents.h"
#include "support/dorolink/LoginProviderStandIn.h"

#include <QBuffer>
#include <QImage>
#include <QTcpServer>
#include <QUrl>

#include <gtest/gtest.h>

#include <optional>

namespace vm {
namespace {

using namespace std::chrono_literals;

QByteArray png(int width, int height, QColor colour) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// What a fetch ended with: the picture's size when one was shown, the log otherwise.
struct Fetched {
    std::optional<QSize> shown;
    test::LogCapture log;
};

class IdentityPictureTest : public ::testing::Test {
protected:
    IdentityPictureOptions options() const {
        IdentityPictureOptions o;
        o.trustedAuthorities = server.authority();
        o.maxBytes = 64 * 1024;
        o.maxSide = 512;
        return o;
    }
    QUrl at(const test::LoginProviderStandIn& stand, const char* path) const {
        return QUrl(QString::fromStdString(stand.baseUrl()) + path);
    }
    test::LoginProviderStandIn server;
};

TEST_F(IdentityPictureTest, OnlyAPictureWithinTheBoundsFromAnHttpsAddressShows) {
    const QByteArray hugeHeader = [] {
        // A valid PNG header announcing 40000 x 40000 pixels, and nothing to decode after it.
        QByteArray bytes = png(1, 1, Qt::red).left(33);
        const char side[4] = {0, 0, char(0x9C), 0x40};
        bytes.replace(16, 4, QByteArray(side, 4));
        bytes.replace(20, 4, QByteArray(side, 4));
        return bytes;
    }();
    const struct {
        const char* name;
        QByteArray body;
        const char* path;  // null: not an https address
        std::optional<QSize> shown;
        const char* logged;
    } cases[] = {
        {"a picture", png(96, 64, Qt::blue), "/picture.png", QSize(96, 64), nullptr},
        {"more bytes than the cap", QByteArray(64 * 1024 + 1, 'x'), "/large", std::nullopt,
         "larger than 65536 bytes"},
        {"more pixels than the cap", png(600, 10, Qt::green), "/wide.png", std::nullopt,
         "not a picture of at most 512 x 512 pixels"},
        {"a header that announces a huge picture", hugeHeader, "/bomb.png", std::nullopt,
         "not a picture of at most 512 x 512 pixels"},
        {"no picture at all", "<html>no</html>", "/page", std::nullopt, "not a picture of at most"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        server.answer(200, c.body);
        IdentityPicture picture(options());
        Fetched fetched;
        bool done = false;
        picture.fetch(at(server, c.path), [&](const QPixmap& image) {
            fetched.shown = image.size();
            done = true;
        });
        ASSERT_TRUE(test::runQtUntil([&] {
            return done || fetched.log.contains("displayIdToken:picture not");
        })) << "the fetch of "
            << c.path << " neither showed nor failed";
        EXPECT_EQ(fetched.shown, c.shown);
        if (c.logged) {
            EXPECT_TRUE(fetched.log.contains(c.logged)) << c.logged;
        }
    }

    // Addresses other than HTTPS are not even asked.
    const std::size_t asked = server.requests().size();
    for (const char* address : {"http://localhost/picture.png", "file:///etc/passwd",
                                "data:image/png;base64,iVBORw0KGgo=", "ftp://localhost/p.png"}) {
        IdentityPicture picture(options());
        test::LogCapture log;
        picture.fetch(QUrl(address), [](const QPixmap&) { ADD_FAILURE() << "shown"; });
        EXPECT_TRUE(log.contains("not an https address")) << address;
    }
    EXPECT_EQ(server.requests().size(), asked);
}

TEST_F(IdentityPictureTest, AServerThatNeverAnswersTimesOut) {
    QTcpServer silent;  // accepts, never speaks TLS
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost, 0));
    IdentityPictureOptions o = options();
    o.timeout = 300ms;
    IdentityPicture picture(o);
    test::LogCapture log;
    picture.fetch(QUrl(QStringLiteral("https://localhost:%1/p.png").arg(silent.serverPort())),
                  [](const QPixmap&) { ADD_FAILURE() << "shown"; });
    EXPECT_TRUE(
        test::runQtUntil([&] { return log.contains("displayIdToken:picture not fetched"); }, 30s))
        << "the fetch did not end";
}

// A picture asked for earlier and answered later never replaces the latest: the earlier request
// is dropped (its connection closed) as soon as a new one starts.
TEST_F(IdentityPictureTest, TheLatestRequestWins) {
    test::LoginProviderStandIn slow;
    slow.answer(200, png(8, 8, Qt::red));
    slow.holdAnswers();
    server.answer(200, png(16, 16, Qt::blue));
    IdentityPictureOptions o = options();
    o.trustedAuthorities += slow.authority();
    IdentityPicture picture(o);

    std::vector<QSize> shown;
    const auto show = [&](const QPixmap& image) { shown.push_back(image.size()); };
    picture.fetch(at(slow, "/older.png"), show);
    ASSERT_TRUE(test::runQtUntil([&] { return slow.requests().size() == 1; }))
        << "the older request did not reach its server";
    picture.fetch(at(server, "/newer.png"), show);
    ASSERT_TRUE(test::runQtUntil([&] { return !shown.empty(); })) << "the newer picture";
    ASSERT_TRUE(test::runQtUntil([&] { return slow.closedUnanswered() == 1; }))
        << "the older request was not dropped";
    slow.releaseAnswers();  // its answer has no connection left to go to
    picture.cancel();       // and a cancel (a logout) leaves nothing under way either
    EXPECT_EQ(shown, std::vector<QSize>{QSize(16, 16)});
}

}  // namespace
}  // namespace vm
