// The deck as the page draws it: one plain object made from the simulator's keys, dials and the
// manifest.

export function deckState(app, manifest) {
    const shown = [...app.keys.values()].filter((key) => key.visible);
    return {
        device: { name: app.device.name, columns: app.device.columns, rows: app.device.rows, dials: app.device.dials ?? 0 },
        keys: shown.filter((key) => key.controller === 'Keypad').map((key) => ({
            id: key.id,
            kind: key.kind,
            column: key.column,
            row: key.row,
            title: key.title,
            state: key.state,
            states: key.states,
            image: manifest.stateImage(key.action, key.state),
            titleAlignment: manifest.titleAlignment(key.action, key.state),
            alerts: key.alerts.length,
            oks: key.oks.length,
            inspectorOpen: Boolean(key.inspector),
            hasInspector: manifest.inspectorPage(key.action) !== null,
        })),
        // Each dial's segment of the touch strip: the layout's items with what the plugin set.
        dials: shown.filter((key) => key.controller === 'Encoder').map((dial) => ({
            id: dial.id,
            kind: dial.kind,
            column: dial.column,
            layout: dial.layout?.name ?? null,
            items: (dial.layout?.items ?? Object.keys(dial.feedback).map((key) => ({ key, type: 'text' }))).map(({ key, type }) => ({
                key,
                type,
                value: dial.feedback[key]?.value ?? null,
            })),
            icon: manifest.encoderIcon(dial.action),
            alerts: dial.alerts.length,
            oks: dial.oks.length,
            inspectorOpen: Boolean(dial.inspector),
            hasInspector: manifest.inspectorPage(dial.action) !== null,
        })),
    };
}
