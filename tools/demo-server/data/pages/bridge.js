// Calls a function that the client puts on the page's global object; in an
// ordinary browser, where the client is absent, it only notes the call.
function callClient(name) {
  var args = Array.prototype.slice.call(arguments, 1);
  var fn = window[name];
  if (typeof fn === "function") return fn.apply(window, args);
  var log = document.getElementById("bridge-log");
  if (log) log.textContent = name + "(" + args.join(", ") + ")";
  return undefined;
}
