// Touch-strip layouts of a dial: the platform's built-in ones by name, or a layout file of the
// plugin (a path relative to its manifest). A layout is the list of its items' keys and types.

import { readFileSync } from 'node:fs';
import path from 'node:path';

export const BUILT_IN_LAYOUTS = {
    $X1: [['title', 'text'], ['icon', 'pixmap']],
    $A0: [['title', 'text'], ['full-canvas', 'pixmap'], ['canvas', 'pixmap']],
    $A1: [['title', 'text'], ['icon', 'pixmap'], ['value', 'text']],
    $B1: [['title', 'text'], ['icon', 'pixmap'], ['value', 'text'], ['indicator', 'bar']],
    $B2: [['title', 'text'], ['icon', 'pixmap'], ['value', 'text'], ['indicator', 'gbar']],
    $C1: [['title', 'text'], ['icon1', 'pixmap'], ['icon2', 'pixmap'], ['indicator1', 'bar'], ['indicator2', 'bar']],
};

// The layout a dial starts with when its action's Encoder names none.
export const DEFAULT_LAYOUT = '$X1';

// [{ key, type }] for a layout name; throws for an unknown name or an unreadable layout file.
// Without a bundle folder only the built-in layouts are known.
export function layoutItems(name, bundleDir = null) {
    const builtIn = BUILT_IN_LAYOUTS[name];
    if (builtIn) return builtIn.map(([key, type]) => ({ key, type }));
    if (typeof name !== 'string' || name.startsWith('$') || !bundleDir) throw new Error(`no layout "${name}"`);
    const file = path.resolve(bundleDir, name);
    if (!file.startsWith(bundleDir + path.sep)) throw new Error(`layout "${name}" is outside the plugin folder`);
    let layout;
    try {
        layout = JSON.parse(readFileSync(file, 'utf8'));
    } catch (error) {
        throw new Error(`layout "${name}" cannot be read: ${error.message}`);
    }
    if (!Array.isArray(layout?.items)) throw new Error(`layout "${name}" has no items`);
    return layout.items.map((item) => ({ key: item.key, type: item.type }));
}
