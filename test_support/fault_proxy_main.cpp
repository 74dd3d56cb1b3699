// The tests' fault proxy as a program, to put the real client behind a bad network by hand:
//   quirevo_fault_proxy SERVICE_PORT [--lose-answer-after BYTES] [--latency MS]
// prints the port it listens on; each line typed on standard input ("lose BYTES", "stall",
// "none", "latency MS") changes the fault.
#include <charconv>
#include <chrono>
#include <iostream>
#include <string>

#include "fault_proxy.h"

namespace {

int number(const std::string& text) {
    int value = 0;
    std::from_chars(text.data(), text.data() + text.size(), value);
    return value;
}

void apply(quirevo::test::FaultProxy& proxy, const std::string& command, const std::string& argument) {
    using Fault = quirevo::test::FaultProxy::Fault;
    if (command == "lose") {
        proxy.loseNextAnswer(quirevo::test::FaultProxy::Ending::Reset, static_cast<std::size_t>(number(argument)));
    } else if (command == "stall") {
        proxy.setFault(Fault::Stall);
    } else if (command == "none") {
        proxy.setFault(Fault::None);
        proxy.dropAll();
    } else if (command == "latency") {
        proxy.setLatency(std::chrono::milliseconds(number(argument)));
    } else {
        std::cerr << "unknown: " << command << '\n';
        return;
    }
    std::cerr << "fault: " << command << ' ' << argument << '\n';
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::cerr << "usage: quirevo_fault_proxy SERVICE_PORT [--lose-answer-after BYTES] [--latency MS]\n";
        return 2;
    }
    quirevo::test::FaultProxy proxy(number(argv[1]));
    for (int i = 2; i + 1 < argc; i += 2) {
        const std::string option = argv[i];
        apply(proxy,
              option == "--lose-answer-after" ? "lose"
              : option == "--latency"         ? "latency"
                                              : option,
              argv[i + 1]);
    }
    std::cout << "listening on 127.0.0.1:" << proxy.port() << std::endl;
    for (std::string line; std::getline(std::cin, line);) {
        const auto space = line.find(' ');
        apply(proxy, line.substr(0, space), space == std::string::npos ? std::string() : line.substr(space + 1));
    }
    return 0;
}
