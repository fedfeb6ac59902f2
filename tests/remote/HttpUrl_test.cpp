#include "atualizador/remote/HttpUrl.h"

#include <gtest/gtest.h>

#include <stdexcept>

using atualizador::remote::HttpUrl;

namespace {

TEST(HttpUrlTest, Parts) {
    HttpUrl secure = HttpUrl::parse("https://atualizacao.example.com/api/v1/ftp/folder?directory=sistema%2Flib");
    EXPECT_TRUE(secure.secure);
    EXPECT_EQ(secure.host, L"atualizacao.example.com");
    EXPECT_EQ(secure.port, 443);
    EXPECT_EQ(secure.pathAndQuery, L"/api/v1/ftp/folder?directory=sistema%2Flib");

    HttpUrl local = HttpUrl::parse("http://127.0.0.1:8080");
    EXPECT_FALSE(local.secure);
    EXPECT_EQ(local.port, 8080);
    EXPECT_EQ(local.pathAndQuery, L"/");
}

TEST(HttpUrlTest, WhatCannotBeSent) {
    struct Case {
        const char* url;
        bool accepted;
    } cases[] = {
        {"https://10.0.0.5/api/v1", true},
        {"http://127.0.0.1:1/api/v1", true},
        {"http://127.10.0.1/api/v1", true},
        {"http://localhost:8080/api/v1", true},
        // plain http leaves this machine only over TLS
        {"http://atualizacao.example.com/api/v1", false},
        {"http://127.0.0.1.example.com/api/v1", false},
        {"http://10.0.0.5/api/v1", false},
        {"", false},
        {"/api/v1", false},
        {"ftp://127.0.0.1/api/v1", false},
        {"127.0.0.1/api/v1", false},
        {"https:///api/v1", false},
        {"https://h/a b", false},
        {"https://h/a|b", false},
        {"https://h/a%zz", false},
    };
    for (const Case& c : cases) {
        bool accepted = true;
        try {
            HttpUrl::parse(c.url);
        } catch (const std::invalid_argument&) {
            accepted = false;
        }
        EXPECT_EQ(accepted, c.accepted) << c.url;
    }
}

}  // namespace
