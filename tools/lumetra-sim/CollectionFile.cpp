#include "CollectionFile.h"

#include <fstream>
#include <stdexcept>

ObjectModel LoadCollection(const std::filesystem::path& path) {
    std::ifstream file(path);
    if (!file) throw std::runtime_error("cannot read the collection " + path.string());
    try {
        return ObjectModel::FromJson(nlohmann::json::parse(file));
    } catch (const std::exception& error) {
        throw std::runtime_error(path.string() + ": " + error.what());
    }
}
