// The domain of a requester configuration: the stations of [stations] through
// their station services, the others in the domain directory.
#include <algorithm>

#include "platform/base/asciitext.h"
#include "platform/netservice/stationdir.h"
#include "platform/netservice/stationmodule.h"

namespace netservice {
namespace {

// [stations] over the network, the rest in the domain directory.
class ConfiguredDomain : public DomainBackend {
public:
    explicit ConfiguredDomain(const RequesterConfig& config)
        : directory_(OpenDirectoryDomain(config.domainDir)), config_(config) {}

    uint16_t OpenStation(const std::string& name, std::unique_ptr<StationBackend>& station) override {
        auto remote = config_.remoteStations.find(AsciiUpper(name));
        if (remote == config_.remoteStations.end()) return directory_->OpenStation(name, station);
        RemoteAccess access{remote->second, config_.authorityFile, config_.certificateFile, config_.keyFile,
                            config_.stationTimeoutMs};
        return OpenRemoteStationModule(remote->first, access, station);
    }

    // The remote stations as the configuration names them: none is asked.
    uint16_t ListStations(std::vector<StationListing>& stations) override {
        uint16_t result = directory_->ListStations(stations);
        if (result != 0 && config_.remoteStations.empty()) return result;
        if (result != 0) stations.clear();
        std::erase_if(stations, [this](const StationListing& s) { return config_.remoteStations.count(s.name) > 0; });
        for (const auto& [name, address] : config_.remoteStations) stations.push_back(StationListing{name, {}, true});
        std::sort(stations.begin(), stations.end(),
                  [](const StationListing& a, const StationListing& b) { return a.name < b.name; });
        return 0;
    }

private:
    std::unique_ptr<DomainBackend> directory_;
    RequesterConfig config_;
};

}  // namespace

std::unique_ptr<DomainBackend> OpenConfiguredDomain(const RequesterConfig& config) {
    if (config.remoteStations.empty()) return OpenDirectoryDomain(config.domainDir);
    return std::make_unique<ConfiguredDomain>(config);
}

}  // namespace netservice
