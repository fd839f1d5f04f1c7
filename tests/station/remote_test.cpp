// The network operations against stations behind their station services:
// the same results as from the station directories, privileges decided by
// the station from the certificate, and the transport's failures as result
// codes without a hang.
#include <grpcpp/grpcpp.h>

#include <chrono>

#include "platform/netservice/logfile.h"
#include "platform/netservice/rpc/station.grpc.pb.h"
#include "services/netapi.h"
#include "tests/station/stationfixture.h"

namespace {

using namespace station_testing;
namespace wire = corvid::station;

// A client without the viewer's checks, holding the given certificate.
std::unique_ptr<wire::Station::Stub> RawClient(int port, const KeyAndCertificate& user, const std::string& name,
                                               const std::string& authorityPem) {
    grpc::SslCredentialsOptions tls;
    tls.pem_root_certs = authorityPem;
    tls.pem_cert_chain = user.certificatePem;
    tls.pem_private_key = user.keyPem;
    grpc::ChannelArguments arguments;
    arguments.SetSslTargetNameOverride(name);
    return wire::Station::NewStub(
        grpc::CreateCustomChannel("127.0.0.1:" + std::to_string(port), grpc::SslCredentials(tls), arguments));
}

std::unique_ptr<grpc::ClientContext> Context(const char* claimedUser = nullptr) {
    auto context = std::make_unique<grpc::ClientContext>();
    context->set_deadline(std::chrono::system_clock::now() + std::chrono::seconds(5));
    if (claimedUser) context->AddMetadata("user", claimedUser);
    return context;
}

// One block read on a stream of its own.
grpc::Status ReadOneBlock(wire::Station::Stub& stub, grpc::ClientContext* context, const wire::ReadRequest& request,
                          wire::ReadReply& reply) {
    auto stream = stub.ReadLog(context);
    if (stream->Write(request)) stream->Read(&reply);
    stream->WritesDone();
    return stream->Finish();
}

class RemoteStationTest : public StationTest {};

TEST_F(RemoteStationTest, LogsReadOverTheNetworkAreTheFilesByteForByte) {
    for (const char* station : {"SERVER1", "BIGSERVER"}) {
        for (bool audit : {true, false}) {
            std::string target = std::string("\\\\") + station;
            Pass pass = ReadAll(target.c_str(), audit);
            EXPECT_EQ(pass.last, 0) << station;
            EXPECT_GT(pass.blocks, audit && std::string(station) == "BIGSERVER" ? 2u : 0u);
            EXPECT_EQ(pass.data, ReadText(netservice::LogFilePath(Station(station),
                                                                  audit ? netservice::LogId::audit
                                                                        : netservice::LogId::error)))
                << station;
        }
    }
}

TEST_F(RemoteStationTest, SettingsPrivilegeClearAndResizeGoThroughTheService) {
    ServerInfo info;
    EXPECT_EQ(NetServerGetInfo("\\\\SERVER1", 2, 1024, info), 0);
    EXPECT_EQ(info.maxAuditLogKB, 1024);
    EXPECT_EQ(info.comment, "Abteilungsserver Vertrieb");
    uint16_t privilege = 9;
    const uint64_t callsBefore = serviceA_->calls();
    EXPECT_EQ(NetUserGetInfo("\\\\SERVER1", "ADMIN", 11, 86, privilege), 0);
    EXPECT_EQ(privilege, 2);
    EXPECT_EQ(serviceA_->calls() - callsBefore, 1u) << "one's own entry comes with the station's settings";
    // Another user's entry is for administrators only: SERVER2 tells ADMIN (a user there) nothing of KRAUSE.
    EXPECT_EQ(NetUserGetInfo("\\\\SERVER2", "KRAUSE", 11, 86, privilege), ResultCode::AccessDenied);
    EXPECT_EQ(NetUserGetInfo("\\\\SERVER1", "NIEMAND", 11, 86, privilege), 2221);

    EXPECT_EQ(NetServerSetInfo("\\\\SERVER1", 2, SERVER_SETTING_MAXAUDITLOG, 2048), 0);
    EXPECT_NE(ReadText(Station("SERVER1") + "/station.conf").find("maxauditlog = 2048"), std::string::npos);
    EXPECT_EQ(NetWorkstationSetInfo("\\\\BIGSERVER", 0, WKSTA_SETTING_MAXERRORLOG, 100), 0);
    EXPECT_NE(ReadText(Station("BIGSERVER") + "/station.conf").find("maxerrorlog = 100"), std::string::npos);

    EXPECT_EQ(NetAuditClear("\\\\SERVER1", nullptr), 0);
    EXPECT_EQ(ReadText(netservice::LogFilePath(Station("SERVER1"), netservice::LogId::audit)), "");
    EXPECT_EQ(ReadAll("\\\\SERVER1").data, "");
    // Not an administrator on SERVER2: nothing there changes.
    std::string before = ReadText(netservice::LogFilePath(Station("SERVER2"), netservice::LogId::audit));
    EXPECT_EQ(NetAuditClear("\\\\SERVER2", nullptr), ResultCode::AccessDenied);
    EXPECT_EQ(ReadAll("\\\\SERVER2").last, ResultCode::AccessDenied);
    EXPECT_EQ(ReadText(netservice::LogFilePath(Station("SERVER2"), netservice::LogId::audit)), before);
}

TEST_F(RemoteStationTest, ServerListMixesLocalAndRemoteStationsWithoutAskingThem) {
    // Fifty more stations whose address accepts connections and never answers.
    SilentListener silent;
    std::string extra;
    for (int i = 0; i < 50; ++i) extra += "FAR" + std::to_string(100 + i) + " = 127.0.0.1:" + std::to_string(silent.port()) + "\n";
    WriteStationsConfig("admin", extra);
    std::vector<ServerListEntry> entries;
    uint16_t returned = 0, available = 0;
    ASSERT_EQ(NetServerEnum(1, 128 * kServerListEntryBytes, SERVER_TYPE_SERVER, entries, returned, available), 0);
    std::vector<std::string> names;
    for (const auto& entry : entries) names.push_back(entry.name);
    ASSERT_EQ(names.size(), 56u);
    // ADMINPC lies in the domain directory (and serves); WORKSTN1 does not serve; SERVER3 and
    // SONDERFALL are local too.
    EXPECT_EQ(std::vector<std::string>(names.begin(), names.begin() + 3),
              (std::vector<std::string>{"ADMINPC", "BIGSERVER", "FAR100"}));
    EXPECT_EQ(std::vector<std::string>(names.end() - 4, names.end()),
              (std::vector<std::string>{"SERVER1", "SERVER2", "SERVER3", "SONDERFALL"}));
    EXPECT_EQ(entries[0].comment, "Arbeitsplatz der Netzverwaltung") << "a local station's comment";
    EXPECT_EQ(silent.accepted(), 0);
    EXPECT_EQ(serviceA_->calls(), 0u);
    EXPECT_EQ(serviceB_->calls(), 0u);
}

TEST_F(RemoteStationTest, TheStationDecidesFromTheCertificateNotFromTheRequest) {
    const Certificates& c = Certificates::Get();
    // SMITH is a plain user on SERVER1; the viewer's checks are not in this client.
    auto smith = RawClient(portA_, c.smith, "server1", c.authority.certificatePem);
    std::string before = ReadText(netservice::LogFilePath(Station("SERVER1"), netservice::LogId::audit));
    wire::ReadRequest read;
    read.set_station("SERVER1");
    read.mutable_position()->set_from_start(true);
    read.set_max_bytes(kRequest);
    wire::ReadReply readReply;
    ASSERT_TRUE(ReadOneBlock(*smith, Context("ADMIN").get(), read, readReply).ok());
    EXPECT_EQ(readReply.result(), ResultCode::AccessDenied);
    EXPECT_TRUE(readReply.entries().empty());
    wire::LogRequest clear;
    clear.set_station("SERVER1");
    wire::ResultReply result;
    ASSERT_TRUE(smith->ClearLog(Context("ADMIN").get(), clear, &result).ok());
    EXPECT_EQ(result.result(), ResultCode::AccessDenied);
    wire::LogSizeRequest resize;
    resize.set_station("SERVER1");
    resize.set_kilobytes(1);
    ASSERT_TRUE(smith->SetMaxLogSize(Context("ADMIN").get(), resize, &result).ok());
    EXPECT_EQ(result.result(), ResultCode::AccessDenied);
    // Naming the administrator in a request gets SMITH nothing either.
    wire::UserRequest user;
    user.set_station("SERVER1");
    user.set_user_name("ADMIN");
    wire::UserReply userReply;
    ASSERT_TRUE(smith->GetUser(Context("ADMIN").get(), user, &userReply).ok());
    EXPECT_EQ(userReply.result(), ResultCode::AccessDenied);
    // The settings tell SMITH its own entry only.
    wire::StationRequest settings;
    settings.set_station("SERVER1");
    wire::SettingsReply settingsReply;
    ASSERT_TRUE(smith->GetSettings(Context("ADMIN").get(), settings, &settingsReply).ok());
    ASSERT_EQ(settingsReply.users_size(), 1);
    EXPECT_EQ(settingsReply.users(0).name(), "SMITH");
    EXPECT_EQ(settingsReply.users(0).privilege(), 1u);
    EXPECT_EQ(ReadText(netservice::LogFilePath(Station("SERVER1"), netservice::LogId::audit)), before);
    EXPECT_NE(ReadText(Station("SERVER1") + "/station.conf").find("maxauditlog = 1024"), std::string::npos);

    // The same calls with ADMIN's certificate are answered.
    auto admin = RawClient(portA_, c.admin, "server1", c.authority.certificatePem);
    ASSERT_TRUE(ReadOneBlock(*admin, Context().get(), read, readReply).ok());
    EXPECT_EQ(readReply.result(), 0u);
    EXPECT_FALSE(readReply.entries().empty());
}

TEST_F(RemoteStationTest, AReadStreamGoesOnFromWhereItsLastReplyEnded) {
    const Certificates& c = Certificates::Get();
    auto admin = RawClient(portA_, c.admin, "server1", c.authority.certificatePem);
    std::string file = ReadText(netservice::LogFilePath(Station("SERVER1"), netservice::LogId::audit));
    auto context = Context();
    auto stream = admin->ReadLog(context.get());
    wire::ReadRequest next;
    next.set_station("SERVER1");
    next.set_max_bytes(1000);
    next.set_next_block(true);
    // Before a reply there is nowhere to go on from.
    wire::ReadReply reply;
    ASSERT_TRUE(stream->Write(next));
    ASSERT_TRUE(stream->Read(&reply));
    EXPECT_EQ(reply.result(), ResultCode::InvalidParameter);
    // The first block and two more, asked for before their replies come.
    wire::ReadRequest first = next;
    first.set_next_block(false);
    first.mutable_position()->set_from_start(true);
    ASSERT_TRUE(stream->Write(first));
    ASSERT_TRUE(stream->Write(next));
    ASSERT_TRUE(stream->Write(next));
    std::string data;
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(stream->Read(&reply));
        ASSERT_EQ(reply.result(), 0u);
        EXPECT_LE(reply.entries().size(), 1000u);
        EXPECT_FALSE(reply.entries().empty());
        data += reply.entries();
    }
    EXPECT_TRUE(data == file.substr(0, data.size()));
    EXPECT_EQ(reply.position().offset(), data.size()) << "the position handed back is where the next block starts";
    // Three more in one write, the first two saying that more follow: their
    // replies may wait for the last one's, and then all three come, in order.
    wire::ReadRequest more = next;
    more.set_more_follow(true);
    ASSERT_TRUE(stream->Write(more, grpc::WriteOptions().set_buffer_hint()));
    ASSERT_TRUE(stream->Write(more, grpc::WriteOptions().set_buffer_hint()));
    ASSERT_TRUE(stream->Write(next));
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(stream->Read(&reply));
        ASSERT_EQ(reply.result(), 0u);
        EXPECT_FALSE(reply.entries().empty());
        data += reply.entries();
    }
    EXPECT_TRUE(data == file.substr(0, data.size()));
    EXPECT_EQ(reply.position().offset(), data.size());
    stream->WritesDone();
    EXPECT_TRUE(stream->Finish().ok());
}

TEST_F(RemoteStationTest, ACertificateOfAnotherAuthorityGetsNoAnswer) {
    const Certificates& c = Certificates::Get();
    auto foreign = RawClient(portA_, c.foreignAdmin, "server1", c.authority.certificatePem);
    wire::StationRequest request;
    request.set_station("SERVER1");
    wire::SettingsReply reply;
    grpc::Status status = foreign->GetSettings(Context().get(), request, &reply);
    EXPECT_FALSE(status.ok());
    EXPECT_EQ(reply.result(), 0u);
    EXPECT_TRUE(reply.name().empty());

    // Through the viewer's path: the refusal is 65, the read does not hang.
    WriteStationsConfig("foreign");
    EXPECT_EQ(ReadAll("\\\\SERVER1").last, ResultCode::NetworkAccessDenied);
    // A service whose certificate does not name the station is refused by the viewer alike.
    WriteStationsConfig("admin", "IMPOSTOR = 127.0.0.1:" + std::to_string(portB_));
    ServerInfo info;
    EXPECT_EQ(NetServerGetInfo("\\\\IMPOSTOR", 2, 1024, info), ResultCode::NetworkAccessDenied);
    EXPECT_EQ(serviceB_->calls(), 0u);
}

TEST_F(RemoteStationTest, AStationThatNeverAnswersGivesTheTimeoutCode) {
    SilentListener silent;
    WriteStationsConfig("admin", "SILENT = 127.0.0.1:" + std::to_string(silent.port()), 1);
    ServerInfo info;
    EXPECT_EQ(NetServerGetInfo("\\\\SILENT", 2, 1024, info), ResultCode::StationTimeout);
    EXPECT_EQ(ReadAll("\\\\SILENT").last, ResultCode::StationTimeout);
    // The other stations answer as before.
    EXPECT_EQ(ReadAll("\\\\SERVER1").last, 0);
}

TEST_F(RemoteStationTest, AServiceRestartedBetweenTwoBlocks) {
    std::string file = ReadText(netservice::LogFilePath(Station("SERVER1"), netservice::LogId::audit));
    ASSERT_GT(file.size(), 3000u);
    const uint32_t size = 1000;
    std::vector<uint8_t> buffer(size);
    uint32_t got = 0, available = 0;

    // Restarted with the log unchanged: the pass goes on where it stopped. A block
    // fetched ahead before the service went is delivered; the read after it finds
    // the connection gone.
    LogReadHandle handle = kLogReadStart;
    ASSERT_EQ(NetAuditRead("\\\\SERVER1", handle, 0, 0, buffer.data(), size, got, available), 0);
    std::string data(reinterpret_cast<char*>(buffer.data()), got);
    ASSERT_GT(available, 0u);
    StopA();
    NetResult result = 0;
    for (int guard = 0; guard < 10 && result == 0; ++guard) {
        uint32_t more = 0;
        result = NetAuditRead("\\\\SERVER1", handle, 0, 0, buffer.data(), size, got, more);
        if (result == 0) {
            data.append(reinterpret_cast<char*>(buffer.data()), got);
            available = more;
        }
    }
    EXPECT_EQ(result, ResultCode::NetworkNameGone);
    ASSERT_TRUE(StartA());
    for (int guard = 0; guard < 10000 && available > 0; ++guard) {
        ASSERT_EQ(NetAuditRead("\\\\SERVER1", handle, 0, 0, buffer.data(), size, got, available), 0);
        data.append(reinterpret_cast<char*>(buffer.data()), got);
        if (got == 0) break;
    }
    EXPECT_TRUE(data == file) << data.size() << " bytes read of " << file.size();

    // Restarted with the log rewritten in between: the pass ends with 2378.
    handle = kLogReadStart;
    ASSERT_EQ(NetAuditRead("\\\\SERVER1", handle, 0, 0, buffer.data(), size, got, available), 0);
    StopA();
    ASSERT_EQ(netservice::ReplaceLogFile(Station("SERVER1"), netservice::LogId::audit, file.substr(0, 2000)), 0);
    ASSERT_TRUE(StartA());
    result = 0;
    for (int guard = 0; guard < 10 && result == 0; ++guard)
        result = NetAuditRead("\\\\SERVER1", handle, 0, 0, buffer.data(), size, got, available);
    EXPECT_EQ(result, ResultCode::LogChanged);
}

}  // namespace
