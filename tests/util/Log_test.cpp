#include "atualizador/util/Log.h"

#include <gtest/gtest.h>
#include <spdlog/sinks/ostream_sink.h>

#include <sstream>

#include "atualizador/exceptions/IOException.h"
#include "atualizador/util/LogPattern.h"

using namespace atualizador::util;

namespace {

TEST(LoggerTest, RootLevelAppliesToEveryLogger) {
    std::ostringstream captured;
    auto sink = std::make_shared<spdlog::sinks::ostream_sink_mt>(captured);
    sink->set_formatter(std::make_unique<LogPattern>("%-5level %c - %m%n"));
    Log::addSink(sink);
    Logger& a = Logger::get("atualizador.test.A");
    a.debug("hidden {}", 1);
    Log::setRootLevel(LogLevel::Debug);
    Logger& b = Logger::get("atualizador.test.B");
    a.debug("shown {}", 2);
    b.debug("shown {}", 3);
    Log::setRootLevel(LogLevel::Info);
    b.debug("hidden {}", 4);
    b.error(std::make_exception_ptr(atualizador::exceptions::IOException("disco cheio")), "falhou {}", "x");
    Log::removeSink(sink);
    EXPECT_EQ(captured.str(),
              "DEBUG atualizador.test.A - shown 2\r\n"
              "DEBUG atualizador.test.B - shown 3\r\n"
              "ERROR atualizador.test.B - falhou x\r\n"
              "atualizador.exceptions.IOException: disco cheio\r\n");
}

}  // namespace
