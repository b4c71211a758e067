// The transfer module as the build lays it out in the program folder: it loads, its object is each
// engine the program asks of it, and they answer: a signature check over the module's OpenSSL, a
// mail built and read back with its GMime and its own copy of the mail's texts.

#include "client/core/NetEngine.h"
#include "client/mail/MimeEngine.h"

#include <QCoreApplication>
#include <QPluginLoader>

#include <gtest/gtest.h>

namespace {

// The first test vector of Ed25519's definition: the empty message.
const QByteArray PublicKey = QByteArray::fromHex("d75a980182b10ab7d54bfed3c964073a0ee172f3daa62325af021a68f707511a");
const QByteArray Signature = QByteArray::fromHex(
    "e5564300c360ac729086e2cc806e828a84877f1eb8e5d974d873e065224901555fb8821590a33bacc61e39701cf9b46bd25bf5f0595bbe2465"
    "5141438e7a100b");

TEST(NetModule, TheBuiltModuleLoadsChecksSignaturesAndBuildsAndReadsMail)
{
    int argc = 1;
    char name[] = "net_module_test";
    char *argv[] = {name, nullptr};
    QCoreApplication app(argc, argv);
    QPluginLoader loader(QStringLiteral(TAV_DIST_DIR "/lib/libvelbo_net.so"));
    QObject *module = loader.instance();
    ASSERT_NE(module, nullptr) << loader.errorString().toStdString();
    NetEngine *net = qobject_cast<NetEngine *>(module);
    ASSERT_NE(net, nullptr);

    EXPECT_TRUE(net->verifyEd25519(PublicKey, QByteArray(), Signature));
    QByteArray forged = Signature;
    forged[0] = char(forged[0] ^ 1);
    EXPECT_FALSE(net->verifyEd25519(PublicKey, QByteArray(), forged));
    EXPECT_FALSE(net->verifyEd25519(PublicKey, QByteArrayLiteral("x"), Signature));
    EXPECT_FALSE(net->verifyEd25519(PublicKey.left(31), QByteArray(), Signature));

    MimeEngine *mime = qobject_cast<MimeEngine *>(module);
    ASSERT_NE(mime, nullptr);
    OutgoingMail mail;
    mail.from = QStringLiteral("王小明 <me@example.org>");
    mail.to = QStringLiteral("a@example.org, \"Last, First\" <b@example.org>");
    mail.subject = QStringLiteral("季度报告\r\nBcc: x@example.org");
    mail.content = QStringLiteral("你好\n第二行");
    const BuiltMail built = mime->buildOutgoingMail(mail, QString());
    ASSERT_TRUE(built.ok) << built.reason.toStdString();
    EXPECT_EQ(built.recipients, (QList<QByteArray>{"a@example.org", "b@example.org"}));
    const ParsedMail read = mime->parseMail(built.message);
    EXPECT_EQ(read.subject, QStringLiteral("季度报告Bcc: x@example.org"));
    EXPECT_TRUE(read.from.contains(QStringLiteral("me@example.org")));
    ASSERT_EQ(mime->parseAddressList(mail.to).size(), 2u);
}

}  // namespace
