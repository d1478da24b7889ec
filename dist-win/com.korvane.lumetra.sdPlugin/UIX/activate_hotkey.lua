-- Holds the named hotkey down while the key is down, and lets it go when the key comes up.
lumetra.set_hotkey("OBJECT_NAME", "PRESS" == "true")
