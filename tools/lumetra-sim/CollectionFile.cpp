/*
 * Loads a collection file into an ObjectModel and saves one back as indented JSON through a
 * temporary file.
 */
#include "CollectionFile.h"

#include <fstream>
#include <stdexcept>
#include <system_error>

ObjectModel LoadCollection(const std::filesystem::path& path) {
    std::ifstream file(path);
    if (!file) throw std::runtime_error("cannot read the collection " + path.string());
    // The catch covers errors from both parsing and validation and rethrows them with the path in
    // front.
    try {
        return ObjectModel::FromJson(nlohmann::json::parse(file));
    } catch (const std::exception& error) {
        throw std::runtime_error(path.string() + ": " + error.what());
    }
}

void SaveCollection(const ObjectModel& model, const std::filesystem::path& path) {
    // The temporary lies beside the target, so the rename below stays within one directory.
    std::filesystem::path part = path;
    part += ".part";
    {
        std::ofstream file(part, std::ios::binary | std::ios::trunc);
        file << model.ToJson().dump(2) << '\n';
        // The stream is closed before its state is tested, so a failure while flushing also counts
        // as a write error.
        file.close();
        if (!file) throw std::runtime_error("cannot write " + part.string());
    }
    std::error_code error;
    // The error_code overload lets the message name both paths.
    std::filesystem::rename(part, path, error);
    if (error) throw std::runtime_error("cannot rename " + part.string() + " to " + path.string() + ": " + error.message());
}
