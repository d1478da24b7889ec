// An output key's options: what a press does, a second press before turning off, the time on air.
'use strict';

// What a press of an output key does; the first is what a key without the setting does.
// "none" only shows the output's state.
const OUTPUT_MODES = ['toggle', 'on', 'off', 'none'];

// An output key's options as the controls show them: anything unknown or missing is the default.
function outputOptionsOf(settings) {
  return {
    mode: OUTPUT_MODES.includes(settings.lm_output_mode) ? settings.lm_output_mode : OUTPUT_MODES[0],
    confirmOff: settings.lm_confirm_off === true,
    showTime: settings.lm_show_time === true,
  };
}

// The second press guards a press that turns the output off; a key that never does has none to ask.
function canTurnOff(mode) {
  return mode === 'toggle' || mode === 'off';
}

class OutputOptions {
  // `change` takes the settings members a control changes.
  constructor(document, strings, change) {
    const element = (id) => document.getElementById(id);
    this.mode = element('output-mode');
    this.confirmOff = element('confirm-off');
    this.showTime = element('show-time');
    this.unused = element('confirm-off-unused');
    element('output-mode-label').textContent = strings.get('OutputMode', 'Label');
    for (const option of this.mode.options) option.textContent = strings.get('OutputMode', option.value);
    element('confirm-off-label').textContent = strings.get('ConfirmOff');
    this.unused.textContent = strings.get('ConfirmOffUnused');
    element('show-time-label').textContent = strings.get('ShowTime');
    this.mode.addEventListener('change', () => {
      this.fitConfirmOff();
      change({ lm_output_mode: this.mode.value });
    });
    this.confirmOff.addEventListener('change', () => change({ lm_confirm_off: this.confirmOff.checked }));
    this.showTime.addEventListener('change', () => change({ lm_show_time: this.showTime.checked }));
    element('output-options').hidden = false;
  }

  showSettings(settings) {
    const options = outputOptionsOf(settings);
    this.mode.value = options.mode;
    this.confirmOff.checked = options.confirmOff;
    this.showTime.checked = options.showTime;
    this.fitConfirmOff();
  }

  // The box keeps its value for a later mode that turns the output off; until then it is
  // disabled, and a line under it says why.
  fitConfirmOff() {
    const unused = !canTurnOff(this.mode.value);
    this.confirmOff.disabled = unused;
    this.unused.hidden = !unused;
  }
}
