// The listing and the package check over https: a loopback TLS server whose certificate comes
// from a CA made for this test and trusted only while it runs, in the current user's root store of
// the test prefix.
#include "atualizador/remote/ClienteApi.h"
#include "atualizador/remote/PackageInfoRequest.h"

#include <windows.h>
#include <wincrypt.h>

#include <gtest/gtest.h>

#include "support/ConsoleCapture.h"
#include "support/Failures.h"
#include "support/HostProcess.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"
#include "support/UpdateServer.h"

namespace fs = std::filesystem;
using atualizador::remote::ClienteApi;
using atualizador::testing::described;
using atualizador::testing::failureOf;
using atualizador::testing::readFile;
using atualizador::testing::TempDir;
using atualizador::testing::UpdateServer;
using atualizador::testing::writeFile;
using RemoteJar = atualizador::core::RemoteClient::RemoteJar;

namespace {

// A CA certificate in the current user's "Root" store for the object's life. The store is closed
// at once: Wine writes a registry store out only when it is closed, and its chain engine reads
// the root stores once per process, at the first certificate check.
class TrustedRoot {
public:
    explicit TrustedRoot(const fs::path& pem) {
        std::string text = readFile(pem);
        DWORD size = 0;
        if (!::CryptStringToBinaryA(text.c_str(), static_cast<DWORD>(text.size()), CRYPT_STRING_BASE64HEADER, nullptr,
                                    &size, nullptr, nullptr)) {
            throw std::runtime_error("not a PEM certificate");
        }
        std::vector<BYTE> der(size);
        ::CryptStringToBinaryA(text.c_str(), static_cast<DWORD>(text.size()), CRYPT_STRING_BASE64HEADER, der.data(), &size,
                               nullptr, nullptr);
        HCERTSTORE store = openRoot();
        PCCERT_CONTEXT added = nullptr;
        bool ok = ::CertAddEncodedCertificateToStore(store, X509_ASN_ENCODING, der.data(), size,
                                                     CERT_STORE_ADD_REPLACE_EXISTING, &added);
        if (ok) {
            hash_.resize(20);
            DWORD hashSize = static_cast<DWORD>(hash_.size());
            ::CertGetCertificateContextProperty(added, CERT_HASH_PROP_ID, hash_.data(), &hashSize);
            ::CertFreeCertificateContext(added);
        }
        ::CertCloseStore(store, 0);
        if (!ok) throw std::runtime_error("cannot add the test CA to the root store");
    }
    ~TrustedRoot() {
        HCERTSTORE store = openRoot();
        CRYPT_HASH_BLOB blob{static_cast<DWORD>(hash_.size()), hash_.data()};
        if (PCCERT_CONTEXT found = ::CertFindCertificateInStore(store, X509_ASN_ENCODING, 0, CERT_FIND_SHA1_HASH, &blob, nullptr)) {
            ::CertDeleteCertificateFromStore(found);  // releases the context too
        }
        ::CertCloseStore(store, 0);
    }
    TrustedRoot(const TrustedRoot&) = delete;
    TrustedRoot& operator=(const TrustedRoot&) = delete;

private:
    static HCERTSTORE openRoot() {
        HCERTSTORE store = ::CertOpenStore(CERT_STORE_PROV_SYSTEM_REGISTRY_W, 0, 0, CERT_SYSTEM_STORE_CURRENT_USER, L"Root");
        if (!store) throw std::runtime_error("cannot open the root store");
        return store;
    }
    std::vector<BYTE> hash_;
};

class ClienteApiHttpsTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        certs = new TempDir("certs");
        atualizador::testing::startHostPython("make_certs.py", {atualizador::testing::hostPath(certs->path())});
        if (atualizador::testing::waitForFile(certs->path() / L"done", std::chrono::seconds(60))) {
            trust = new TrustedRoot(certs->path() / L"ca.pem");
        }
    }
    static void TearDownTestSuite() {
        delete trust;
        delete certs;
    }
    void SetUp() override {
        std::error_code ec;
        ASSERT_TRUE(fs::exists(certs->path() / L"done"))
            << "no test certificates: " << readFile(certs->path() / L"failed");
        writeFile(root.path() / L"sistema" / L"lib" / L"a.jar", "12345");
    }
    static UpdateServer::Tls tls(const wchar_t* name) {
        return {certs->path() / (std::wstring(name) + L".pem"), certs->path() / (std::wstring(name) + L".key")};
    }

    TempDir root;
    static TempDir* certs;
    static TrustedRoot* trust;  // for the whole suite: see TrustedRoot
};
TempDir* ClienteApiHttpsTest::certs = nullptr;
TrustedRoot* ClienteApiHttpsTest::trust = nullptr;

TEST_F(ClienteApiHttpsTest, TrustedCertificate) {
    UpdateServer server(root.path(), tls(L"trusted"));
    ASSERT_EQ(server.apiBaseUrl().rfind("https://127.0.0.1:", 0), 0u);
    ClienteApi api(server.apiBaseUrl());
    EXPECT_EQ(api.listLibFolderWithSize(), std::vector<RemoteJar>{RemoteJar("a.jar", 5)});

    atualizador::testing::ConsoleCapture console;
    api.downloadFile("sistema/lib/a.jar", root.path() / L"copia.jar");
    console.stop();
    EXPECT_EQ(readFile(root.path() / L"copia.jar"), "12345");
}

TEST_F(ClienteApiHttpsTest, CertificatesThatAreNotAcceptedFail) {
    for (const wchar_t* name : {L"untrusted", L"mismatch"}) {
        UpdateServer server(root.path(), tls(name));
        std::string failure = described(failureOf([&] { ClienteApi(server.apiBaseUrl()).listLibFolderWithSize(); }));
        EXPECT_EQ(failure.rfind("atualizador.exceptions.IOException: ", 0), 0u) << failure;
        EXPECT_TRUE(server.requests(true).empty()) << "no request passes the handshake";
    }
}

// The package check follows a redirect from https to https, and not one to plain http.
TEST_F(ClienteApiHttpsTest, PackageCheckNeverFollowsHttpsToHttp) {
    UpdateServer secure(root.path(), tls(L"trusted"));
    UpdateServer plain(root.path());
    const std::string start = secure.packageBaseUrl() + "inicio.zip";
    for (const std::string& target : {std::string("sistema/lib/a.jar"), plain.packageBaseUrl() + "sistema/lib/a.jar"}) {
        SCOPED_TRACE(target);
        const bool followed = target.rfind("http:", 0) != 0;
        secure.control({{"rules", {{{"path", "/pkg/inicio.zip"}, {"responses", {{{"redirect", target}}}}}}}});
        atualizador::testing::LogCapture log;
        auto info = atualizador::remote::requestPackageInfo(start);
        EXPECT_EQ(info.contentLength, followed ? 5 : -1);
        EXPECT_EQ(info.lastModifiedRaw.has_value(), followed);
        EXPECT_EQ(log.lines("WARN"), followed ? std::vector<std::string>{}
                                              : std::vector<std::string>{"WARN Redirecionamento de https para http não seguido: " +
                                                                         start + " -> " + target});
    }
    EXPECT_TRUE(plain.requests(true).empty());
}

}  // namespace
