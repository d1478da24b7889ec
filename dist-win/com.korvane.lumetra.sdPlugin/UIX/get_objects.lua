-- Answers with the names of Lumetra's scenes, hotkeys and outputs, in Lumetra's order, as
-- {"scenes":[...],"hotkeys":[...],"outputs":[...]} in the file the plugin waits for.
local path = "OUTPUT_FILE"
lumetra.write_file(path, lumetra.json_encode({
    scenes = lumetra.scenes(),
    hotkeys = lumetra.hotkeys(),
    outputs = lumetra.outputs(),
}))
