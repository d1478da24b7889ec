// The form in which the plugin writes every message: compact, object members in ascending order
// of their names (UTF-16 order equals byte order for the ASCII names of the protocol).

export function canonicalJson(value) {
    return JSON.stringify(value, (_, item) => {
        if (item === null || typeof item !== 'object' || Array.isArray(item)) return item;
        return Object.fromEntries(Object.keys(item).sort().map((name) => [name, item[name]]));
    });
}
