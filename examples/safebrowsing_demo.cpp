// Safe Browsing end to end on loopback: a local protocol-v2 service lists two pages, the facade's
// update loop runs one turn into a temporary database directory, and three URLs are checked: a
// listed one (confirmed by its full hash), a clean one, and one whose prefix is listed but whose
// full hash the service does not confirm.
#include "commons/GoogleSafebrowsingApi/GoogleSafebrowsingAPI.h"
#include "support/SafeBrowsingService.h"
#include "support/TestSupport.h"

#include <chrono>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <thread>

void safebrowsingDemo()
{
    try {
        tavtest::SafeBrowsingService service;
        service.listExpression("goog-malware-shavar", 1, "malware.example/", "malware.example/download.exe");
        service.listExpression("googpub-phish-shavar", 1, "phish.example/", "phish.example/login.html", false);
        tavtest::TempDir dir;
        tavtest::ScopedEnv dbDir("TAV_DB_DIR", dir.path());
        tavtest::SafeBrowsingService::Environment environment(service);
        std::printf("Safe Browsing service on %s, list database %s/gdb.db\n", service.hostPort().c_str(),
                    dir.path().c_str());

        GoogleSafebrowsingAPI api;
        GoogleSafebrowsingAPI::GoogleSafebrowsingAPIImpl* impl = api.impl();
        std::thread loop(&GoogleSafebrowsingAPI::GoogleSafebrowsingAPIImpl::update_thread, impl);
        // Once the first turn has sent its requests, ask the loop to stop after that turn.
        while (service.downloadCount() == 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        impl->_stopUpdate = true;
        loop.join();
        std::printf("update turn: %zu download requests, %zu redirects\n", service.downloadCount(),
                    service.redirectCount());

        const char* urls[] = {"http://malware.example/download.exe", "http://clean.example/index.html",
                              "http://phish.example/login.html"};
        for (const char* url : urls) {
            std::string list = "(unchanged)";
            int verdict = api.isFraudURL(url, list);
            std::printf("  %-40s verdict %d, list %s\n", url, verdict, list.c_str());
        }
    } catch (const std::exception& e) {
        std::printf("Safe Browsing demo failed: %s\n", e.what());
    }
}
