// The position box's texts, read as the command line reads -s and -e: "$4A", "0x4A", "4Ah",
// "1,234", "%1,234,567" (as the listing writes them) or a plain number; NaN for anything else.
'use strict';
const HEX_DIGITS = /^[0-9a-fA-F]+$/;
const GROUPED_DECIMAL = /^[0-9]{1,3}(,[0-9]{3})+$/;
// A plain number as the dialogue reads it: a sign, digits with a point, an exponent after E or D.
const PLAIN_NUMBER = /^[+-]?([0-9]+\.?[0-9]*|\.[0-9]+)([eEdD][+-]?[0-9]+)?$/;

const hexValue = (digits) => (HEX_DIGITS.test(digits) ? parseInt(digits, 16) : NaN);
const decimalValue = (text) => {
  if (text.includes(',')) return GROUPED_DECIMAL.test(text) ? Number(text.replace(/,/g, '')) : NaN;
  return PLAIN_NUMBER.test(text) ? Number(text.replace(/[dD]/, 'e')) : NaN;
};

const parsePosition = (text) => {
  const value = text.replace(/^[ \t]+|[ \t]+$/g, '');
  if (value === '') return NaN;
  if (value[0] === '$') return hexValue(value.slice(1));
  if (/^0[xX]/.test(value)) return hexValue(value.slice(2));
  if (/[hH]$/.test(value)) return hexValue(value.slice(0, -1));
  // The listing writes a number too wide for its field whole after a "%".
  if (value[0] === '%') return /^%[0-9]/.test(value) ? decimalValue(value.slice(1)) : NaN;
  return decimalValue(value);
};

// A position as the listing's prefix names it: "1,188 ($4A4)".
const positionName = (position) => {
  const whole = Math.round(position);
  const hex = whole === position ? ` ($${whole.toString(16).toUpperCase()})` : '';
  return position.toLocaleString('en-US', { maximumFractionDigits: 4 }) + hex;
};
